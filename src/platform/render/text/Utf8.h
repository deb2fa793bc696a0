#pragma once
// UTF-8 to code points for text drawing. Designer text and opponent names come from content
// and the store, so a malformed byte must never end a string early or read past its end:
// each bad sequence becomes one U+FFFD and decoding resumes at the next byte that can
// start a character.
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Overlong forms, UTF-16 surrogates (U+D800..U+DFFF), values above U+10FFFF, stray
// continuation bytes and sequences cut short are each replaced.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
