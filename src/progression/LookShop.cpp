/*
 * Sells looks from a fixed catalogue and tracks which ones the player owns and wears. Ownership is
 * a stored list of ids and the worn looks are a stored dictionary from slot name to id; both are
 * read from the store on each call, so no cached copy can go stale. Ids from the store are looked
 * up in the catalogue before use, and Worn checks slot and ownership as well. Buying does not put
 * a look on; that takes a separate call to Wear.
 */
#include "progression/LookShop.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "progression/SimpleBank.h"

using VNCore::Varnel;

namespace LookShop {

namespace {

// The sixteen prices add up to 3420, an average of 213.75, close to the 3 x 72 = 216 coins a
// winner earns in three levels. Entries live as long as the program, so the pointers Find returns
// stay valid and can be compared by address. The array size has to follow the number of entries:
// too large a size would add blank looks without an error.
constexpr std::array<Look, 16> CATALOGUE{{
    {"colour.sky", LookSlot::Colour, "Sky", 150, {0.35f, 0.7f, 1.0f, 1.0f}},
    {"colour.lime", LookSlot::Colour, "Lime", 150, {0.55f, 0.9f, 0.2f, 1.0f}},
    {"colour.sunset", LookSlot::Colour, "Sunset", 180, {1.0f, 0.5f, 0.2f, 1.0f}},
    {"colour.violet", LookSlot::Colour, "Violet", 180, {0.6f, 0.35f, 0.95f, 1.0f}},
    {"outfit.racer", LookSlot::Outfit, "Stripes", 200, {1.0f, 1.0f, 1.0f, 1.0f}},
    {"outfit.night", LookSlot::Outfit, "Night suit", 220, {0.12f, 0.12f, 0.18f, 1.0f}},
    {"outfit.gold", LookSlot::Outfit, "Gold trim", 260, {1.0f, 0.8f, 0.2f, 1.0f}},
    {"outfit.candy", LookSlot::Outfit, "Candy", 200, {1.0f, 0.45f, 0.7f, 1.0f}},
    {"hat.cap", LookSlot::Hat, "Cap", 200, {0.9f, 0.15f, 0.15f, 1.0f}},
    {"hat.tophat", LookSlot::Hat, "Top hat", 240, {0.1f, 0.1f, 0.1f, 1.0f}},
    {"hat.cone", LookSlot::Hat, "Party cone", 220, {0.2f, 0.8f, 0.9f, 1.0f}},
    {"hat.halo", LookSlot::Hat, "Halo", 280, {1.0f, 0.95f, 0.5f, 1.0f}},
    {"trail.spark", LookSlot::Trail, "Sparks", 220, {1.0f, 0.85f, 0.3f, 1.0f}},
    {"trail.bubbles", LookSlot::Trail, "Bubbles", 220, {0.5f, 0.85f, 1.0f, 1.0f}},
    {"trail.rainbow", LookSlot::Trail, "Rainbow", 300, {1.0f, 0.3f, 0.6f, 1.0f}},
    {"trail.smoke", LookSlot::Trail, "Smoke", 200, {0.75f, 0.75f, 0.78f, 1.0f}},
}};

// Counts from 0 in each launch and is not stored, so compare it with an earlier reading from the
// same run.
uint64_t s_wornChanges = 0;

std::vector<std::string> OwnedIds() {
    return Varnel::GetList(StoredKeys::LOOKS_OWNED);
}

}  // namespace

std::span<const Look> Catalogue() {
    return CATALOGUE;
}

const Look* Find(std::string_view id) {
    for (const Look& look : CATALOGUE)
        if (look.id == id) return &look;
    return nullptr;
}

std::string_view SlotName(LookSlot slot) {
    switch (slot) {
        case LookSlot::Colour:
            return "colour";
        case LookSlot::Outfit:
            return "outfit";
        case LookSlot::Hat:
            return "hat";
        case LookSlot::Trail:
            return "trail";
    }
    // Reached only by a value outside the enum, which is then treated as a colour.
    return "colour";
}

bool Owns(std::string_view id) {
    const std::vector<std::string> owned = OwnedIds();
    return std::find(owned.begin(), owned.end(), id) != owned.end();
}

std::vector<const Look*> OwnedLooks() {
    std::vector<const Look*> looks;
    // Ids no longer in the catalogue are skipped and duplicates are listed once, in the order they
    // were stored.
    for (const std::string& id : OwnedIds())
        if (const Look* look = Find(id); look && std::find(looks.begin(), looks.end(), look) == looks.end())
            looks.push_back(look);
    return looks;
}

Purchase Buy(std::string_view id) {
    const Look* look = Find(id);
    if (!look) return Purchase::Unknown;
    std::vector<std::string> owned = OwnedIds();
    // Checked before any coins move, so buying a look twice does not charge twice.
    if (std::find(owned.begin(), owned.end(), id) != owned.end()) return Purchase::AlreadyOwned;
    VNGameplay::SimpleBank& bank = *VNGameplay::SimpleBank::Instance();
    if (!bank.CanAfford(look->price) || !bank.Purchase(look->price)) return Purchase::TooDear;
    // Copied before the new id is added, because the undo below needs the list without it.
    const std::vector<std::string> before = owned;
    owned.emplace_back(id);
    Varnel::SetList(StoredKeys::LOOKS_OWNED, owned);
    // The bank has already put its lowered balance in the store, so this one save covers both the
    // coins and the list.
    if (Varnel::Save()) return Purchase::Bought;
    // Not saved: put both back as they were, so the next save point stores neither.
    spdlog::warn("the purchase of '{}' could not be saved and was undone", id);
    // Going through the bank also announces the restored balance, so listeners that saw it fall
    // see it return.
    bank.AddMoney(look->price);
    Varnel::SetList(StoredKeys::LOOKS_OWNED, before);
    return Purchase::NotSaved;
}

bool Wear(std::string_view id) {
    const Look* look = Find(id);
    if (!look || !Owns(id)) return false;
    // The whole dictionary is read, changed in one slot and written back, which keeps the other
    // slots. Wearing "hat.halo" over "hat.cap" replaces the entry under "hat".
    auto worn = Varnel::GetDictionary(StoredKeys::LOOKS_WORN);
    worn[std::string(SlotName(look->slot))] = std::string(id);
    Varnel::SetDictionary(StoredKeys::LOOKS_WORN, worn);
    Varnel::Save();
    ++s_wornChanges;
    return true;
}

void TakeOff(LookSlot slot) {
    auto worn = Varnel::GetDictionary(StoredKeys::LOOKS_WORN);
    // An empty slot causes no save and no new count, so runners are not dressed again for nothing.
    if (worn.erase(std::string(SlotName(slot))) == 0) return;
    Varnel::SetDictionary(StoredKeys::LOOKS_WORN, worn);
    Varnel::Save();
    ++s_wornChanges;
}

uint64_t WornChanges() {
    return s_wornChanges;
}

const Look* Worn(LookSlot slot) {
    const auto worn = Varnel::GetDictionary(StoredKeys::LOOKS_WORN);
    const auto it = worn.find(std::string(SlotName(slot)));
    if (it == worn.end()) return nullptr;
    const Look* look = Find(it->second);
    // The slot is compared too, so a trail's id stored under "hat" is not worn as a hat.
    if (look && look->slot == slot && Owns(it->second)) return look;
    // Lasts for the whole run and is keyed by id alone, so repeated calls do not fill the log.
    static std::set<std::string> warned;
    if (warned.insert(it->second).second)
        spdlog::warn("the worn {} '{}' is not a look this game sells or the player owns; wearing the plain one",
                     SlotName(slot), it->second);
    return nullptr;
}

}  // namespace LookShop
