/*
 * Writes a place in English, such as "21st", from the position's last two digits.
 */
#include "core/Helpers.h"

std::string Helpers::GetOrdinalPosition(int position, const std::string& suffix, const std::string& prefix) {
    std::string text = prefix + std::to_string(position) + suffix;
    int hundreds = position % 100;
    int tens = position % 10;
    // 11 to 13 must be caught before the switch: 112 ends in 2 but gives "112th", while 22 gives
    // "22nd".
    if (hundreds == 11 || hundreds == 12 || hundreds == 13) return text + "th";
    switch (tens) {
        case 1:
            return text + "st";
        case 2:
            return text + "nd";
        case 3:
            return text + "rd";
        default:
            return text + "th";
    }
}
