/*
 * Drives the money balance and the named resources through their shared instances and checks each
 * result in up to three places: the value in memory, the text in the key-value store and the
 * announcement to listeners. Restart() sits between a write and a read wherever the value has to
 * come back from the store. The change events are static and outlast a single test, so the fixture
 * takes its listeners off again at the end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/KeyValueStore.h"
#include "progression/ResourcesManager.h"
#include "progression/SimpleBank.h"
#include "support/EconomyFixture.h"
#include "support/SqliteClient.h"

using VNGameplay::ResourcesManager;
using VNGameplay::SimpleBank;

namespace {

// The two ends of the 64-bit range, used to push sums one step too far in either direction.
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t MIN = std::numeric_limits<int64_t>::min();

// Records name and value together, in the order heard, as the resource event passes two arguments.
// On() has to keep the signature of StringLongDelegate.
struct ResourceHeard {
    std::vector<std::pair<std::string, int64_t>> values;
    void On(const std::string& name, int64_t value) { values.emplace_back(name, value); }
};

class BankTest : public testsupport::EconomyFixture {
protected:
    // Call this before the first Instance() when the opening announcement matters; a later
    // subscriber would miss it.
    void Listen() {
        SimpleBank::MoneyValueChanged.Subscribe(
            SimpleBank::LongDelegate::Of<&testsupport::Heard<int64_t>::On>(&m_money));
        ResourcesManager::ResourceValueChanged.Subscribe(
            ResourcesManager::StringLongDelegate::Of<&ResourceHeard::On>(&m_resources));
    }
    // The delegates point into this fixture, so they must go before its fields do. Tests that did
    // not call Listen() pass through here too and unsubscribe something that was not added.
    void TearDown() override {
        SimpleBank::MoneyValueChanged.Unsubscribe(
            SimpleBank::LongDelegate::Of<&testsupport::Heard<int64_t>::On>(&m_money));
        ResourcesManager::ResourceValueChanged.Unsubscribe(
            ResourcesManager::StringLongDelegate::Of<&ResourceHeard::On>(&m_resources));
        EconomyFixture::TearDown();
    }
    testsupport::Heard<int64_t> m_money;
    ResourceHeard m_resources;
};

TEST_F(BankTest, AFreshBankStartsAtZeroAndSaysSoOnce) {
    Listen();
    SimpleBank& bank = *SimpleBank::Instance();
    EXPECT_EQ(bank.Money(), 0);
    EXPECT_EQ(m_money.values, (std::vector<int64_t>{0}));
    // A price of 0 is covered by a balance of 0: the comparison includes equality.
    EXPECT_TRUE(bank.CanAfford(0));
    EXPECT_FALSE(bank.CanAfford(1));
}

TEST_F(BankTest, APurchaseSpendsOnlyWhatTheBalanceCovers) {
    Listen();
    SimpleBank& bank = *SimpleBank::Instance();
    bank.AddMoney(50);
    // Drops the announcements made so far, so the list below holds the purchase alone.
    m_money.values.clear();
    EXPECT_TRUE(bank.Purchase(50));
    EXPECT_EQ(bank.Money(), 0);
    EXPECT_EQ(Game().GetStore().GetString("Bank"), "0");
    EXPECT_EQ(m_money.values, (std::vector<int64_t>{0}));

    EXPECT_FALSE(bank.Purchase(1));
    EXPECT_EQ(bank.Money(), 0);
    EXPECT_EQ(Game().GetStore().GetString("Bank"), "0");
    EXPECT_EQ(m_money.values.size(), 1u) << "a refused purchase says nothing";
}

TEST_F(BankTest, BalancesRoundTripThroughTheStoreAndSaturateInsteadOfWrapping) {
    struct Case {
        const char* what;
        int64_t start;
        int64_t add;
        int64_t expected;
    };
    // MAX - 5 plus 10 would land five past the top and stops at MAX; MIN + 5 minus 10 stops at
    // MIN. The last row, 10 - 25 = -15, shows that a balance may go below zero.
    const Case cases[] = {
        {"ordinary", 100, 23, 123},
        {"past the top", MAX - 5, 10, MAX},
        {"at the top already", MAX, MAX, MAX},
        {"past the bottom", MIN + 5, -10, MIN},
        {"a negative award", 10, -25, -15},
    };
    for (const Case& c : cases) {
        SimpleBank::Instance()->OverrideMoney(c.start);
        SimpleBank::Instance()->AddMoney(c.add);
        // The instance is fetched anew after this, so the balance checked is one that was read
        // back from text.
        Restart();
        EXPECT_EQ(SimpleBank::Instance()->Money(), c.expected) << c.what;
        EXPECT_EQ(Game().GetStore().GetString("Bank"), std::to_string(c.expected)) << c.what;
    }
    // Spending a negative amount raises the balance, and saturates the same way.
    SimpleBank::Instance()->OverrideMoney(MAX - 1);
    EXPECT_TRUE(SimpleBank::Instance()->Purchase(-5));
    EXPECT_EQ(SimpleBank::Instance()->Money(), MAX);
    SimpleBank::Instance()->OverrideMoney(-5);
    // MIN has no positive counterpart in 64 bits, so the amount can't simply be negated. Taking it
    // from -5 gives -5 + (MAX + 1) = MAX - 4, which fits and must come out exact.
    EXPECT_TRUE(SimpleBank::Instance()->Purchase(MIN));
    EXPECT_EQ(SimpleBank::Instance()->Money(), MAX - 4);
}

TEST_F(BankTest, StoredTextThatIsNoWholeNumberReadsAsZero) {
    // No leading part is accepted, so "12.5" is not 12 and "1e3" is not 1. The last text has 20
    // digits, more than 64 bits hold, and reads as 0 instead of saturating.
    for (const char* text : {"12.5", "lots", "1e3", "99999999999999999999"}) {
        Game().GetStore().SetString("Bank", text);
        Game().GetStore().SetString("Resource_Gems", text);
        Restart();
        EXPECT_EQ(SimpleBank::Instance()->Money(), 0) << text;
        // Resources have to be registered again after each restart before they can be read.
        ResourcesManager::Instance()->RegisterResource("Gems");
        EXPECT_EQ(ResourcesManager::Instance()->GetResource("Gems"), 0) << text;
    }
}

TEST_F(BankTest, ResourcesKeepTheirValuesUnderTheirOwnKeys) {
    Game().GetStore().SetString("Resource_Gems", "40");
    Listen();
    ResourcesManager& resources = *ResourcesManager::Instance();
    resources.RegisterResource("Gems");
    EXPECT_EQ(resources.GetResource("Gems"), 40);
    // Registering announces the stored value once, so a listener learns 40 without asking.
    ASSERT_EQ(m_resources.values.size(), 1u);
    EXPECT_EQ(m_resources.values[0], (std::pair<std::string, int64_t>{"Gems", 40}));

    EXPECT_TRUE(resources.Purchase("Gems", 15));
    EXPECT_EQ(resources.GetResource("Gems"), 25);
    EXPECT_EQ(Game().GetStore().GetString("Resource_Gems"), "25");
    EXPECT_EQ(m_resources.values.back().second, 25);

    // One more than the 25 left; the count of 2 below is the registration and the accepted
    // purchase.
    EXPECT_FALSE(resources.Purchase("Gems", 26));
    EXPECT_EQ(resources.GetResource("Gems"), 25);
    EXPECT_EQ(Game().GetStore().GetString("Resource_Gems"), "25");
    EXPECT_EQ(m_resources.values.size(), 2u);

    // OverrideValue() takes a name that was not registered and makes it known, while Add() would
    // throw.
    resources.OverrideValue("Keys", 3);
    EXPECT_EQ(resources.GetResource("Keys"), 3);
    resources.Add("Keys", MAX);
    EXPECT_EQ(resources.GetResource("Keys"), MAX);
    EXPECT_EQ(Game().GetStore().GetString("Resource_Keys"), "9223372036854775807");
}

TEST_F(BankTest, UnknownOrDuplicateResourceNamesAreRefusedAndChangeNothing) {
    ResourcesManager& resources = *ResourcesManager::Instance();
    EXPECT_THROW(resources.GetResource("Gold"), std::out_of_range);
    EXPECT_THROW(resources.Add("Gold", 1), std::out_of_range);
    EXPECT_THROW(resources.Purchase("Gold", 1), std::out_of_range);
    EXPECT_THROW(resources.CanAfford("Gold", 1), std::out_of_range);
    // The refused Add() must not leave a key behind in the store either.
    EXPECT_FALSE(Game().GetStore().HasKey("Resource_Gold"));
    resources.RegisterResource("Gold");
    resources.Add("Gold", 7);
    EXPECT_THROW(resources.RegisterResource("Gold"), std::invalid_argument);
    EXPECT_EQ(resources.GetResource("Gold"), 7);
    EXPECT_THROW(resources.GetResource("gold"), std::out_of_range) << "names are case-sensitive";
}

}  // namespace

namespace {

// What the store file holds, read back by the sqlite3 client under the keys other tools know.
TEST_F(BankTest, TheStoreFileHoldsBalancesAsDecimalTextUnderTheirKeys) {
    SimpleBank::Instance()->OverrideMoney(MAX);
    ResourcesManager::Instance()->RegisterResource("Gems");
    ResourcesManager::Instance()->Add("Gems", -42);
    const auto file = Game().GetStore().File();
    // The type is put in front of the value, so a number stored as an SQLite integer would read
    // "integer:..." and fail.
    auto read = [&](const std::string& key) {
        return testsupport::StoredWithSqlite3(file, key, "typeof(value) || ':' || value");
    };
    EXPECT_EQ(read("Bank"), "text:9223372036854775807");
    EXPECT_EQ(read("Resource_Gems"), "text:-42");
}

}  // namespace
