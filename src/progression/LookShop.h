#pragma once
// The shop of looks: what a runner can wear (a colour, an outfit, a hat, a trail), what each
// costs, and the player's own looks and the ones worn, kept under StoredKeys::LOOKS_OWNED and
// StoredKeys::LOOKS_WORN.
//
// Prices follow one rule: a player who wins most races buys a look about every three levels.
// A winner is paid about WINNER_COINS_PER_LEVEL a level (measured with the bot, which wins
// nearly every race: 60 to 85 a level, 72 on average), so the catalogue's prices average three
// levels of it; the plainer looks cost less and the showier more.
//
// A purchase is one save: the coins go down and the look is owned in the same transaction, or
// the purchase is undone and neither has happened.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

enum class LookSlot { Colour, Outfit, Hat, Trail };

struct Look {
    std::string_view id;  // stored; never renamed once sold
    LookSlot slot;
    std::string_view name;  // shown in the shop
    int64_t price;
    engine::Color colour;  // the look's main colour (a hat's, a trail's, an outfit's trim)
};

namespace LookShop {

inline constexpr int64_t WINNER_COINS_PER_LEVEL = 72;
inline constexpr int LEVELS_PER_LOOK = 3;

std::span<const Look> Catalogue();
const Look* Find(std::string_view id);
// "colour", "outfit", "hat", "trail": the slot's name in the worn looks' dictionary.
std::string_view SlotName(LookSlot slot);

bool Owns(std::string_view id);
std::vector<const Look*> OwnedLooks();

enum class Purchase { Bought, AlreadyOwned, TooDear, Unknown, NotSaved };
// Buys the look with the bank's coins (SimpleBank::Purchase) and saves at once.
Purchase Buy(std::string_view id);

// Wears an owned look in its slot (false, and nothing changes, for one not owned); saved at once.
bool Wear(std::string_view id);
void TakeOff(LookSlot slot);
// The look worn in the slot; null for the plain default (nothing worn, or a stored id that is
// unknown or not owned, which is warned about once and left in the store).
const Look* Worn(LookSlot slot);
// Counts every change to the looks worn, so a runner already dressed knows to dress again.
uint64_t WornChanges();

}  // namespace LookShop
