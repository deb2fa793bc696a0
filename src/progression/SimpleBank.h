#pragma once
// SimpleBank: the coin balance, kept under StoredKeys::BANK as 64-bit decimal text and announced on
// every change (and once when the bank starts, so early listeners see the loaded balance).
// Sums saturate at the ends of 64 bits instead of wrapping round.
#include <cstdint>

#include "core/MonoSingleton.h"
#include "core/StoredKeys.h"
#include "platform/content/Reflection.h"
#include "progression/ValueEvent.h"

namespace VNGameplay {

class SimpleBank : public VNCore::MonoSingleton<SimpleBank> {
public:
    static constexpr const char* PREFS_BANK = StoredKeys::BANK;
    using LongDelegate = ValueEvent<int64_t>;
    static inline LongDelegate MoneyValueChanged;

    int64_t Money() const { return m_money; }
    void AddMoney(int64_t money);
    void OverrideMoney(int64_t money);
    // Spends `cost` when the balance covers it; otherwise changes, stores and sends nothing.
    bool Purchase(int64_t cost);
    bool CanAfford(int64_t cost) const { return m_money >= cost; }
    static void SendMoneyValueChanged(int64_t newValue) { MoneyValueChanged.Send(newValue); }

    static void Reflect(engine::Reflector<SimpleBank>&) {}

protected:
    void Init() override;

private:
    void StoreAndSend();
    int64_t m_money = 0;
};

}  // namespace VNGameplay
