#include "progression/SimpleBank.h"

#include "core/Tessary.h"

namespace VNGameplay {

void SimpleBank::Init() {
    m_money = VNCore::Varnel::GetLong(PREFS_BANK, 0);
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
