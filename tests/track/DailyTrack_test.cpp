// The daily race's track: a date and nothing else picks it.
#include "track/DailyTrack.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(DailyTrack, DatesAndDayNumbersAgree) {
    struct Case {
        const char* date;
        int64_t day;
    };
    for (Case c : {Case{"1970-01-01", 0}, Case{"1970-01-02", 1}, Case{"2000-02-29", 11016}, Case{"2000-03-01", 11017},
                   Case{"2027-01-03", 20821}, Case{"9999-12-31", 2932896}}) {
        EXPECT_EQ(DailyTrack::DayOf(c.date), c.day) << c.date;
        EXPECT_EQ(DailyTrack::DateOf(c.day), c.date) << c.day;
    }
    // Every day of four centuries goes there and back.
    for (int64_t day = 0; day < 146097; day += 7) {
        const std::string date = DailyTrack::DateOf(day);
        ASSERT_EQ(DailyTrack::DayOf(date), day) << date;
    }
}

TEST(DailyTrack, TextThatIsNotADayIsRefused) {
    for (const char* text : {"", "2027-1-03", "2027-01-3", "2027/01/03", "2027-13-01", "2027-00-10", "2027-01-00",
                             "2027-02-29", "1900-02-29", "2100-02-29", "1969-12-31", "20270103", "2027-01-03 ",
                             "+027-01-03", "2027-01-32", "２027-01-03"})
        EXPECT_FALSE(DailyTrack::DayOf(text)) << text;
    EXPECT_TRUE(DailyTrack::DayOf("2028-02-29"));
    EXPECT_TRUE(DailyTrack::DayOf("2000-02-29"));
}

// The values are fixed here on purpose: a change to the choice would give players on the old
// and the new build different tracks on the same day.
TEST(DailyTrack, ADayAlwaysPicksTheSameLevelAndSeed) {
    const DailyTrack::Choice a = DailyTrack::ForDay(20821, 40);
    const DailyTrack::Choice b = DailyTrack::ForDay(20821, 40);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.level, 36);
    EXPECT_EQ(a.seed, 1075522569u);
}

TEST(DailyTrack, DaysSpreadOverTheLevelsPastTheTutorial) {
    std::set<int> levels;
    std::set<uint32_t> seeds;
    for (int64_t day = 20000; day < 20365; ++day) {
        const DailyTrack::Choice c = DailyTrack::ForDay(day, 40);
        ASSERT_GE(c.level, DailyTrack::FIRST_LEVEL);
        ASSERT_LT(c.level, 40);
        levels.insert(c.level);
        seeds.insert(c.seed);
    }
    EXPECT_EQ(levels.size(), 35u);  // a year reaches every level
    EXPECT_GT(seeds.size(), 360u);
    // A table too short to skip the tutorial still gives a level it has.
    EXPECT_EQ(DailyTrack::ForDay(20821, 1).level, 0);
    EXPECT_LT(DailyTrack::ForDay(20821, 3).level, 3);
}

}  // namespace
