// Stars by place, and the shop of looks: prices by the rule, a purchase that is one save, and
// damaged stored looks and stars read as the plain defaults.
#include <gtest/gtest.h>

#include <numeric>

#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/store/KeyValueStore.h"
#include "progression/LevelStars.h"
#include "progression/LookShop.h"
#include "progression/SimpleBank.h"
#include "support/CoreFixture.h"

namespace {

using VNCore::Varnel;
using VNGameplay::SimpleBank;

// Each test starts with a booted core over the store file in m_dataDir. Restart followed by
// BootCore stands for a relaunch, so what is read after that pair shows what a new session gets
// back.
class LooksTest : public testsupport::CoreFixture {
protected:
    void SetUp() override {
        // The core is booted once here. A test that calls Restart has to call BootCore again
        // itself before it touches the stars, the shop or the bank.
        CoreFixture::SetUp();
        BootCore();
    }
    // What a fresh process would find on disk now.
    std::string RowOnDisk(const std::string& key) {
        engine::KeyValueStore reader(m_dataDir / "store.sqlite");
        return reader.GetString(key, "<none>");
    }
};

TEST(LevelStars, FirstEarnsThreeSecondTwoAnyOtherFinishOne) {
    struct Case {
        int place, stars;
    };
    // Places 3 and 8 show that one star has no lower limit among finishers. 0 and -1 are not
    // places at all and earn nothing.
    for (Case c : {Case{1, 3}, Case{2, 2}, Case{3, 1}, Case{8, 1}, Case{0, 0}, Case{-1, 0}})
        EXPECT_EQ(LevelStars::ForPlace(c.place), c.stars) << c.place;
}

TEST_F(LooksTest, ALevelKeepsItsMostStarsAndSurvivesARelaunch) {
    EXPECT_EQ(LevelStars::Best(4), 0);
    // The arguments are level and place, and the result is the most stars held after recording.
    // Third place gives 1, first lifts it to 3, and second, worth 2, still returns 3.
    EXPECT_EQ(LevelStars::Record(4, 3), 1);
    EXPECT_EQ(LevelStars::Record(4, 1), 3);
    EXPECT_EQ(LevelStars::Record(4, 2), 3);  // a worse replay takes nothing away
    EXPECT_EQ(LevelStars::Record(5, 2), 2);
    // Saving before the restart means the test does not rest on Record writing to disk by itself.
    ASSERT_TRUE(Varnel::Save());
    Restart();
    BootCore();
    EXPECT_EQ(LevelStars::Best(4), 3);
    EXPECT_EQ(LevelStars::Best(5), 2);
    EXPECT_EQ(LevelStars::Best(6), 0);
}

TEST_F(LooksTest, ADailyRaceKeepsItsBestPlace) {
    EXPECT_EQ(LevelStars::DailyBestPlace("2027-01-03"), 0);
    // Here the place itself is kept, so lower is better: 4 holds against 6 and gives way to 2. A 0
    // is numerically lower still but means no finish, so it must not replace the 4. Each date has
    // its own record.
    EXPECT_EQ(LevelStars::RecordDaily("2027-01-03", 4), 4);
    EXPECT_EQ(LevelStars::RecordDaily("2027-01-03", 6), 4);
    EXPECT_EQ(LevelStars::RecordDaily("2027-01-03", 0), 4);
    EXPECT_EQ(LevelStars::RecordDaily("2027-01-03", 2), 2);
    EXPECT_EQ(LevelStars::DailyBestPlace("2027-01-04"), 0);
}

TEST_F(LooksTest, StoredStarsNoFinishEarnsReadAsNone) {
    // 4 is just above the three stars a win earns, -1 just below none, and 1000 far outside the
    // range.
    for (int damaged : {4, -1, 1000}) {
        Varnel::SetInt(StoredKeys::LEVEL_STARS, damaged, "9");
        EXPECT_EQ(LevelStars::Best(9), 0) << damaged;
        EXPECT_EQ(Varnel::GetInt(StoredKeys::LEVEL_STARS, 0, "9"), damaged) << "the raw value stays";
        // The damaged value must not count as an earlier best. With 1000 stored, taking the plain
        // maximum would return 1000, while second place should give 2.
        EXPECT_EQ(LevelStars::Record(9, 2), 2);
        Varnel::SetInt(StoredKeys::LEVEL_STARS, 0, "9");
    }
}

// One look about every three levels for a player who wins: the catalogue's prices average
// three winners' levels of coins, and none is out of reach for more than about five.
TEST(LookShopPrices, AverageThreeLevelsOfAWinnersCoins) {
    const auto looks = LookShop::Catalogue();
    ASSERT_FALSE(looks.empty());
    // The int64_t start value sets the type the sum is kept in; a plain 0 would make accumulate
    // add up in int.
    const int64_t total = std::accumulate(looks.begin(), looks.end(), int64_t{0},
                                          [](int64_t sum, const Look& look) { return sum + look.price; });
    const double levels = static_cast<double>(total) / static_cast<double>(looks.size()) /
                          static_cast<double>(LookShop::WINNER_COINS_PER_LEVEL);
    // The average may stray less than half a level to either side, so changing a price or adding a
    // look can fail here even if the look itself is priced within the limits below.
    EXPECT_GT(levels, LookShop::LEVELS_PER_LOOK - 0.5);
    EXPECT_LT(levels, LookShop::LEVELS_PER_LOOK + 0.5);
    for (const Look& look : looks) {
        EXPECT_GT(look.price, 0) << look.id;
        EXPECT_LE(look.price, 5 * LookShop::WINNER_COINS_PER_LEVEL) << look.id;
        // Addresses are compared, so looks must refer to the same entries Find points into, not to
        // copies. If two looks shared an id, Find could return only one of them and the other
        // would fail.
        EXPECT_EQ(LookShop::Find(look.id), &look) << "ids are unique: " << look.id;
    }
    for (LookSlot slot : {LookSlot::Colour, LookSlot::Outfit, LookSlot::Hat, LookSlot::Trail})
        EXPECT_TRUE(std::any_of(looks.begin(), looks.end(), [slot](const Look& l) { return l.slot == slot; }));
}

TEST_F(LooksTest, APurchaseSpendsTheCoinsAndOwnsTheLookInOneSave) {
    const Look& cap = *LookShop::Find("hat.cap");
    const int64_t start = cap.price + 50;  // the cap, and less than any other look
    SimpleBank& bank = *SimpleBank::Instance();
    bank.AddMoney(start);
    ASSERT_TRUE(Varnel::Save());
    // The opening balance is already committed at this point, so the count measures Buy alone.
    const uint64_t commits = Game().GetStore().CommitCount();
    EXPECT_EQ(LookShop::Buy("hat.cap"), LookShop::Purchase::Bought);
    EXPECT_EQ(Game().GetStore().CommitCount(), commits + 1) << "one transaction";
    // The balance is a row of its own, in decimal text, while the owned looks sit inside the
    // Player bucket's row and are searched for as a substring. One commit covers both, so a kill
    // cannot leave the coins spent without the look.
    EXPECT_EQ(RowOnDisk(StoredKeys::BANK), std::to_string(start - cap.price));
    EXPECT_NE(RowOnDisk("save-bucket/Player").find("hat.cap"), std::string::npos);
    EXPECT_TRUE(LookShop::Owns("hat.cap"));

    EXPECT_EQ(LookShop::Buy("hat.cap"), LookShop::Purchase::AlreadyOwned);
    EXPECT_EQ(LookShop::Buy("hat.crown"), LookShop::Purchase::Unknown);
    // Only 50 coins are left after the cap, which is less than this look costs.
    EXPECT_EQ(LookShop::Buy("trail.rainbow"), LookShop::Purchase::TooDear);
    EXPECT_EQ(bank.Money(), start - cap.price) << "a refused purchase takes nothing";
    EXPECT_FALSE(LookShop::Owns("trail.rainbow"));
    EXPECT_EQ(Game().GetStore().CommitCount(), commits + 1) << "and saves nothing";

    Restart();
    BootCore();
    EXPECT_TRUE(LookShop::Owns("hat.cap"));
    // Instance is asked again because bank was taken before the restart. The reference cap is
    // still read, which relies on catalogue entries outliving it.
    EXPECT_EQ(SimpleBank::Instance()->Money(), start - cap.price);
}

TEST_F(LooksTest, OnlyAnOwnedLookIsWornAndItStaysOnAcrossALaunch) {
    EXPECT_EQ(LookShop::Worn(LookSlot::Hat), nullptr);
    EXPECT_FALSE(LookShop::Wear("hat.tophat")) << "not owned";
    EXPECT_EQ(LookShop::Worn(LookSlot::Hat), nullptr);
    SimpleBank::Instance()->AddMoney(1000);
    ASSERT_EQ(LookShop::Buy("hat.tophat"), LookShop::Purchase::Bought);
    ASSERT_EQ(LookShop::Buy("trail.smoke"), LookShop::Purchase::Bought);
    EXPECT_TRUE(LookShop::Wear("hat.tophat"));
    EXPECT_TRUE(LookShop::Wear("trail.smoke"));
    Restart();
    BootCore();
    // This has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(LookShop::Worn(LookSlot::Hat), nullptr);
    EXPECT_EQ(LookShop::Worn(LookSlot::Hat)->id, "hat.tophat");
    EXPECT_EQ(LookShop::Worn(LookSlot::Trail)->id, "trail.smoke");
    EXPECT_EQ(LookShop::Worn(LookSlot::Colour), nullptr);
    LookShop::TakeOff(LookSlot::Hat);
    EXPECT_EQ(LookShop::Worn(LookSlot::Hat), nullptr);
    EXPECT_EQ(LookShop::Worn(LookSlot::Trail)->id, "trail.smoke");
}

TEST_F(LooksTest, StoredLooksThisBuildDoesNotSellAreKeptButNotWorn) {
    Varnel::SetList(StoredKeys::LOOKS_OWNED, {"hat.cap", "hat.jetpack"});
    // Each entry breaks a different rule: an id the catalogue lacks, a look that is sold but not
    // owned, and an owned look filed under the wrong slot.
    Varnel::SetDictionary(StoredKeys::LOOKS_WORN,
                          {{"hat", "hat.jetpack"}, {"trail", "trail.spark"}, {"colour", "hat.cap"}});
    EXPECT_EQ(LookShop::Worn(LookSlot::Hat), nullptr) << "unknown";
    EXPECT_EQ(LookShop::Worn(LookSlot::Trail), nullptr) << "not owned";
    EXPECT_EQ(LookShop::Worn(LookSlot::Colour), nullptr) << "a hat in the colour slot";
    ASSERT_EQ(LookShop::OwnedLooks().size(), 1u);
    SimpleBank::Instance()->AddMoney(1000);
    ASSERT_EQ(LookShop::Buy("trail.spark"), LookShop::Purchase::Bought);
    // The purchase is added after the stored ids, and the unknown hat.jetpack is still there.
    // Rewriting the list from OwnedLooks would have lost it.
    EXPECT_EQ(Varnel::GetList(StoredKeys::LOOKS_OWNED),
              (std::vector<std::string>{"hat.cap", "hat.jetpack", "trail.spark"}));
    // No Wear call is needed: the stored trail entry was ignored only while the look was not
    // owned, and counts as soon as it is.
    EXPECT_EQ(LookShop::Worn(LookSlot::Trail)->id, "trail.spark");
}

}  // namespace
