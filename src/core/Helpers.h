#pragma once
#include <string>

struct Helpers {
    // "prefix" + position + "suffix" + its ordinal ending: (2, "x", "P") gives "P2xnd".
    static std::string GetOrdinalPosition(int position, const std::string& suffix, const std::string& prefix);
};
