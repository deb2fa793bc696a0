/*
 * Decodes UTF-8 in one forward pass. The lead byte gives the sequence length and its first bits,
 * continuation bytes add six bits each, and the finished value is checked before it is stored.
 * Each round consumes at least one byte and outputs exactly one code point, so the loop always
 * ends.
 */
#include "platform/render/text/Utf8.h"

namespace engine {

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each code point uses at least one byte, so the byte count is always enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t value = 0;
        // The smallest value that needs this length. C0 AF decodes to 0x2F, below 0x80, so it is
        // replaced as overlong.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(REPLACEMENT_CHARACTER);  // a continuation byte or 0xF8..0xFF
            ++i;
            continue;
        }
        // For E2 82 41 this stops at 2: one replacement is stored, and 41 is then read as 'A'.
        int taken = 1;
        while (taken < length && i + taken < text.size() &&
               IsContinuation(static_cast<unsigned char>(text[i + taken]))) {
            value = (value << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        // A short sequence consumes only the bytes that belonged to it, so the next lead
        // byte still starts the next character.
        bool complete = taken == length;
        bool valid = complete && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        out.push_back(valid ? value : REPLACEMENT_CHARACTER);
        i += taken;
    }
    return out;
}

}  // namespace engine
