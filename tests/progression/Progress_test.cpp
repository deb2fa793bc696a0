/*
 * Checks that the level counts up from zero, is stored with each completion and outlives a
 * restart, and how booleans and 64-bit integers are kept as the store's ints and strings. Many
 * checks write through the game's classes and read the raw store, or the other way round, so they
 * pin the stored form as well as the value returned. Changing that form would break saves that
 * already exist.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/StoredValueExtension.h"
#include "platform/store/KeyValueStore.h"
#include "support/GameFixture.h"
#include "track/GameProgressManager.h"

using VNGameplay::GameProgressManager;
using VNGameplay::StoredValueExtension;

class ProgressTest : public testsupport::GameFixture {};

TEST_F(ProgressTest, LevelStartsAtZeroAndEachCompletionIsStoredAtOnce) {
    EXPECT_EQ(GameProgressManager::Level(), 0);
    GameProgressManager::Instance()->LevelCompleted();
    GameProgressManager::Instance()->LevelCompleted();
    EXPECT_EQ(GameProgressManager::Level(), 2);
    // The -1 fallback would show a key that was never written, which Level alone could report as
    // an ordinary 0.
    EXPECT_EQ(Game().GetStore().GetInt("CurrentLevel", -1), 2);
}

TEST_F(ProgressTest, SetLevelSurvivesARelaunch) {
    GameProgressManager::Instance()->SetLevel(17);
    Restart();
    EXPECT_EQ(GameProgressManager::Level(), 17);
}

TEST_F(ProgressTest, BooleansAreTrueOnlyForAStoredOne) {
    struct Case {
        const char* name;
        int stored;  // -1: key absent
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"one", 1, false, true},
        {"zero", 0, true, false},
        {"two", 2, true, false},
        {"minus one", -1, true, true},
        {"absent with false", -1, false, false},
    };
    // The default counts only when the key is absent. A stored 0 or 2 reads as false even where
    // the default is true.
    for (const Case& c : cases) {
        std::string key = std::string("flag ") + c.name;
        if (c.stored != -1) Game().GetStore().SetInt(key, c.stored);
        EXPECT_EQ(StoredValueExtension::GetBool(key, c.defaultValue), c.expected) << c.name;
    }
    StoredValueExtension::SetBool("written", true);
    // The fallback of 7 is neither boolean form, so a write that never reached the store cannot
    // pass.
    EXPECT_EQ(Game().GetStore().GetInt("written", 7), 1);
    StoredValueExtension::SetBool("written", false);
    EXPECT_EQ(Game().GetStore().GetInt("written", 7), 0);
}

TEST_F(ProgressTest, LongsAreDecimalTextAndDamagedTextReadsAsTheDefault) {
    const int64_t largest = std::numeric_limits<int64_t>::max();
    StoredValueExtension::SetLong("bank", largest);
    EXPECT_EQ(Game().GetStore().GetString("bank"), "9223372036854775807");
    EXPECT_EQ(StoredValueExtension::GetLong("bank", 0), largest);
    StoredValueExtension::SetLong("debt", std::numeric_limits<int64_t>::min());
    EXPECT_EQ(StoredValueExtension::GetLong("debt", 0), std::numeric_limits<int64_t>::min());

    struct Case {
        const char* text;
        int64_t expected;
    };
    // The whole text must be a number in range. Trailing letters, a leading space, empty text and
    // twenty nines, which overflow int64_t, all give the default of 42 and not a partial or
    // clamped value.
    const Case cases[] = {{"-5", -5}, {"", 42}, {"12abc", 42}, {"abc", 42}, {"99999999999999999999", 42}, {" 7", 42}};
    for (const Case& c : cases) {
        Game().GetStore().SetString("value", c.text);
        EXPECT_EQ(StoredValueExtension::GetLong("value", 42), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(StoredValueExtension::GetLong("never written", 42), 42);
}
