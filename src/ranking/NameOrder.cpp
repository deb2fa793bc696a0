#include "ranking/NameOrder.h"

#include <locale>
#include <optional>

namespace VNGameplay {

namespace {

// U+00C0 to U+00FF without their accents; the two signs (× ÷) stay as they are.
constexpr char32_t LATIN1_BASE[64] = {U'a', U'a', U'a', U'a', U'a', U'a', U'a', U'c', U'e', U'e', U'e', U'e', U'i',
                                      U'i', U'i', U'i', U'd', U'n', U'o', U'o', U'o', U'o', U'o', 0xD7, U'o', U'u',
                                      U'u', U'u', U'u', U'y', U'p', U's', U'a', U'a', U'a', U'a', U'a', U'a', U'a',
                                      U'c', U'e', U'e', U'e', U'e', U'i', U'i', U'i', U'i', U'd', U'n', U'o', U'o',
                                      U'o', U'o', U'o', 0xF7, U'o', U'u', U'u', U'u', U'u', U'y', U'p', U'y'};

char32_t Folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    if (c >= 0xC0 && c <= 0xFF) return LATIN1_BASE[c - 0xC0];
    return c;
}

char32_t Lowered(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

// The next character of UTF-8 text at `at`, read in place (the race sorts names every frame,
// and must not allocate); a byte that starts no valid sequence stands for itself.
char32_t Next(const std::string& text, size_t& at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        c = (c << 6) | (byte(at + k) & 0x3F);
    }
    at += length;
    return c;
}

template <class Key>
int CompareBy(const std::string& a, const std::string& b, Key key) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = key(Next(a, i)), y = key(Next(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    return (i < a.size()) - (j < b.size());
}

// The user's locale, when it has a collation beyond code points.
const std::optional<std::locale>& UserCollation() {
    static const std::optional<std::locale> user = []() -> std::optional<std::locale> {
        try {
            std::locale locale("");
            const std::string name = locale.name();
            if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return std::nullopt;
            return locale;
        } catch (const std::exception&) {
            return std::nullopt;  // a LANG naming a locale that is not installed
        }
    }();
    return user;
}

}  // namespace

int CompareNames(const std::string& a, const std::string& b) {
    if (const auto& locale = UserCollation()) {
        const auto& collate = std::use_facet<std::collate<char>>(*locale);
        if (int order = collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size())) return order;
    } else {
        if (int order = CompareBy(a, b, Folded)) return order;
        if (int order = CompareBy(a, b, Lowered)) return order;
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace VNGameplay
