#include "progression/SimpleBank.h"

#include <spdlog/spdlog.h>

#include "core/StoredValueExtension.h"
#include "core/Tessary.h"

namespace VNGameplay {

void SimpleBank::Init() {
    m_money = VNCore::Varnel::GetLong(PREFS_BANK, 0);
    if (m_money < 0) {
        // No race or purchase takes the balance below zero, so the row was damaged or edited;
        // it is kept whole beside the fresh balance.
        const std::string copy = StoredValueExtension::KeepCopyAside(PREFS_BANK);
        spdlog::warn("the stored coin balance {} is below zero; starting from 0 (the stored value is kept as '{}')",
                     m_money, copy);
        m_money = 0;
    }
    SendMoneyValueChanged(m_money);
}

void SimpleBank::AddMoney(int64_t money) {
    m_money = SaturatingAdd(m_money, money);
    StoreAndSend();
}

void SimpleBank::OverrideMoney(int64_t money) {
    m_money = money;
    StoreAndSend();
}

bool SimpleBank::Purchase(int64_t cost) {
    if (m_money < cost) return false;
    m_money = SaturatingSub(m_money, cost);
    StoreAndSend();
    return true;
}

void SimpleBank::StoreAndSend() {
    VNCore::Varnel::SetLong(PREFS_BANK, m_money);
    SendMoneyValueChanged(m_money);
}

}  // namespace VNGameplay
