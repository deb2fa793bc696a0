#include "progression/SimpleBank.h"

#include <spdlog/spdlog.h>

#include "core/Tessary.h"

namespace VNGameplay {

void SimpleBank::Init() {
    m_money = VNCore::Varnel::GetLong(PREFS_BANK, 0);
    // A negative award or price can leave the balance below zero, and it is kept; but it is
    // said, since a store edited or damaged into it would otherwise pass unseen.
    if (m_money < 0)
        spdlog::warn("the stored coin balance is below zero ({}); purchases wait until it is not", m_money);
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
    // A cost equal to the balance passes and leaves 0.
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
