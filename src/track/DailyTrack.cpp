/*
 * Converts between dates and day numbers and turns a day number into a level and seed. The two
 * conversions are inverses within 0 to LAST_DAY, and ForDay depends on nothing but its arguments,
 * so any change to Mix or to the level count can change which track a date gives.
 */
#include "track/DailyTrack.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace DailyTrack {

namespace {

// Howard Hinnant's days-from-civil: proleptic Gregorian, exact for every date here.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. 1970-01-01 becomes year 1969, day-of-year 306, and the result is 0.
    y -= m <= 2;
    const int64_t era = y / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool LeapYear(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : DAYS[m - 1];
}

// SplitMix64's finaliser: every bit of the day reaches every bit of the result.
uint64_t Mix(uint64_t x) {
    // Without this step day 0 would mix to 0. The arithmetic relies on unsigned wrap-around.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

std::optional<int64_t> DayOf(std::string_view date) {
    // The length is checked before any index is read.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    auto number = [&](size_t from, size_t count) -> std::optional<unsigned> {
        unsigned value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (date[i] < '0' || date[i] > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(date[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // The month's range is tested before DaysInMonth uses it as an index.
    if (!year || !month || !day || *year < 1970 || *month < 1 || *month > 12 || *day < 1 ||
        *day > DaysInMonth(*year, *month))
        return std::nullopt;
    return DaysFromCivil(*year, *month, *day);
}

std::string DateOf(int64_t day) {
    day = std::clamp<int64_t>(day, 0, LAST_DAY);
    // Hinnant's civil-from-days.
    const int64_t z = day + 719468;
    const int64_t era = z / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March here: 0 is March, 10 is January, 11 is February.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(y), m, d);
    return text;
}

int64_t Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int64_t day = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                      static_cast<unsigned>(local.tm_mday));
    return std::clamp<int64_t>(day, 0, LAST_DAY);
}

Choice ForDay(int64_t day, int levelCount) {
    const uint64_t mixed = Mix(static_cast<uint64_t>(day));
    // Short tables still give a valid index: 20 levels pick from 5 to 19, while 3 levels give
    // first = 2, span = 1 and so level 2. The inner max keeps clamp's upper bound from falling
    // below its lower one.
    const int first = std::clamp(FIRST_LEVEL, 0, std::max(0, levelCount - 1));
    const int span = std::max(1, levelCount - first);
    Choice choice;
    choice.level = first + static_cast<int>(mixed % static_cast<uint64_t>(span));
    choice.seed = static_cast<uint32_t>(mixed >> 32);
    return choice;
}

}  // namespace DailyTrack
