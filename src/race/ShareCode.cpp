/*
 * Turns a race into text and back. Encode checks the fields, writes them as bytes in a fixed
 * order, appends a checksum over them and spells the result five bits per symbol. Decode undoes
 * this from the outside in: symbols to bytes, checksum, format and version, then the fields
 * through Reader. Both sides must agree on the order and width of each field, so a change to one
 * needs the same change in the other and a new FORMAT.
 */
#include "race/ShareCode.h"

#include <array>
#include <stdexcept>

namespace ShareCode {

namespace {

// The layout of the bytes; a new layout takes a new number, and this build reads only its own.
constexpr uint8_t FORMAT = 1;
constexpr uint8_t KIND_DAILY = 1;
constexpr int LESSONS_SHIFT = 1;
// Bit 0 is the daily flag and bits 1 to 3 are the three lessons, so a new flag must widen this
// mask or Decode refuses it.
constexpr uint8_t KNOWN_FLAGS = 0x0f;
constexpr size_t CHECKSUM_BYTES = 4;
constexpr std::string_view ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

constexpr char DAMAGED[] = "This race code is damaged: check that it was copied whole.";

using Bytes = std::vector<uint8_t>;

uint32_t Checksum(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 16777619u;
    }
    return hash;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
void PutVarint(Bytes& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

void PutFixed32(Bytes& out, uint32_t value) {
    // Highest byte first, the order in which Fixed32 and the checksum loop in Decode put them
    // together again.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Reads the bytes of a payload, failing for good at the first field that is not there.
class Reader {
public:
    explicit Reader(const Bytes& bytes) : m_bytes(bytes) {}
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_at == m_bytes.size(); }
    uint8_t Byte() {
        if (m_at >= m_bytes.size()) return Fail();
        return m_bytes[m_at++];
    }
    // Returns 0 on failure, which can also be a real value, so the caller has to ask Ok before
    // relying on it. A value above max fails just as a missing byte does.
    uint64_t Varint(uint64_t max) {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_at >= m_bytes.size()) return Fail();
            const uint8_t b = m_bytes[m_at++];
            value |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                // A longer spelling of a smaller number would give one race two codes.
                if (b == 0 && shift > 0) return Fail();
                return value <= max ? value : Fail();
            }
        }
        return Fail();
    }
    uint32_t Fixed32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
        return value;
    }

private:
    uint8_t Fail() {
        m_ok = false;
        // Jumping to the end makes later reads fail too, which lets Decode read several fields and
        // check once. It also makes AtEnd true, so AtEnd means nothing without Ok.
        m_at = m_bytes.size();
        return 0;
    }
    const Bytes& m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

std::optional<std::array<uint32_t, 3>> ParseVersion(std::string_view text) {
    std::array<uint32_t, 3> parts{};
    size_t part = 0;
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Tested before the next digit is added, so a part can reach at most 1000009: no
            // overflow, and within the limit Decode sets when it reads the part back.
            if (parts[part] > 100000) return std::nullopt;
            parts[part] = parts[part] * 10 + static_cast<uint32_t>(c - '0');
            digit = true;
        } else if (c == '.' && digit && part < 2) {
            ++part;
            digit = false;
        } else {
            return std::nullopt;
        }
    }
    // "1.2" fails on the part count, and "1.2." on the missing digit after its last dot.
    if (part != 2 || !digit) return std::nullopt;
    return parts;
}

std::string VersionText(const std::array<uint64_t, 3>& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

std::string ToText(const Bytes& bytes) {
    std::string text;
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        // Old bits fall off the top of the buffer harmlessly, since only the lowest `bits` of it
        // are still to be written.
        buffer = buffer << 8 | b;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text.push_back(ALPHABET[(buffer >> bits) & 31]);
        }
    }
    // The last symbol is filled up with zero bits: the single byte 0xFF gives 31 and then 111
    // padded to 11100, which is 28, so the text is "ZW".
    if (bits > 0) text.push_back(ALPHABET[(buffer << (5 - bits)) & 31]);
    return text;
}

int Symbol(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const size_t at = ALPHABET.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

Decoded Problem(std::string text) {
    return Decoded{std::nullopt, std::move(text)};
}

}  // namespace

std::string Encode(const SharedRace& race) {
    const auto version = ParseVersion(race.version);
    if (!version)
        throw std::invalid_argument("a race code needs a version of three numbers, not '" + race.version + "'");
    if (race.taps.size() > MAX_TAPS) throw std::invalid_argument("too many taps for a race code");
    if (race.level < 0 || race.level > MAX_LEVEL || race.day < 0 || race.day > MAX_DAY || race.lessons > 7 ||
        race.startPress < 0 || race.startPress > MAX_FRAME)
        throw std::invalid_argument("a race code's level, day or lessons are out of range");
    Bytes bytes{FORMAT};
    for (uint32_t part : *version) PutVarint(bytes, part);
    uint8_t flags = static_cast<uint8_t>(race.lessons << LESSONS_SHIFT);
    if (race.kind == SharedRace::Kind::Daily) flags |= KIND_DAILY;
    bytes.push_back(flags);
    PutVarint(bytes, static_cast<uint64_t>(race.level));
    // Written for a daily race only; Decode knows from the flags, read earlier, whether to expect
    // it.
    if (race.kind == SharedRace::Kind::Daily) PutVarint(bytes, static_cast<uint64_t>(race.day));
    PutFixed32(bytes, race.seed);
    PutVarint(bytes, race.draws);
    PutVarint(bytes, static_cast<uint64_t>(race.startPress));
    PutVarint(bytes, race.taps.size());
    int previous = 0;
    for (int tap : race.taps) {
        // Strictly ascending from 1, so each stored gap is at least 1 and Decode can treat a gap
        // of 0 as damage.
        if (tap <= previous || tap > MAX_FRAME)
            throw std::invalid_argument("a race code's taps must be ascending frames from 1 to " +
                                        std::to_string(MAX_FRAME));
        // Gaps are smaller than frames and take fewer bytes: taps at 100, 150 and 210 are stored
        // as 100, 50 and 60, one byte each, where 150 and 210 would need two.
        PutVarint(bytes, static_cast<uint64_t>(tap - previous));
        previous = tap;
    }
    // The sum is worked out before its own bytes are appended, so it covers everything from the
    // format byte to the last tap.
    PutFixed32(bytes, Checksum(bytes.data(), bytes.size()));
    return ToText(bytes);
}

Decoded Decode(std::string_view text, std::string_view version) {
    if (text.size() > MAX_CHARS) return Problem("This is too long to be a race code.");
    Bytes bytes;
    uint32_t buffer = 0;
    int bits = 0;
    size_t symbols = 0;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
        const int symbol = Symbol(c);
        if (symbol < 0) return Problem("This is not a race code: it holds characters no race code has.");
        ++symbols;
        buffer = buffer << 5 | static_cast<uint32_t>(symbol);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    // Symbols are counted rather than bytes because a lone symbol completes no byte; it is then
    // reported as damaged, not as missing.
    if (symbols == 0) return Problem("There is no race code to read.");
    // What is left over is the padding of the last symbol: fewer than 5 bits, all zero.
    if (bits >= 5 || (buffer & ((1u << bits) - 1)) != 0 || bytes.size() < CHECKSUM_BYTES + 1) return Problem(DAMAGED);
    const size_t payload = bytes.size() - CHECKSUM_BYTES;
    uint32_t stored = 0;
    for (size_t i = payload; i < bytes.size(); ++i) stored = stored << 8 | bytes[i];
    if (stored != Checksum(bytes.data(), payload)) return Problem(DAMAGED);
    // Without the checksum bytes, AtEnd at the bottom means that the fields used up the payload
    // exactly.
    bytes.resize(payload);

    const auto running = ParseVersion(version);
    Reader in(bytes);
    const uint8_t format = in.Byte();
    std::array<uint64_t, 3> made{};
    if (format == FORMAT)
        for (uint64_t& part : made) part = in.Varint(10000000);
    if (!in.Ok() || format != FORMAT || !running || made[0] != (*running)[0] || made[1] != (*running)[1] ||
        made[2] != (*running)[2]) {
        // The version numbers are named only if the format is ours and they could be read; another
        // layout's bytes would give nonsense.
        const std::string maker = format == FORMAT && in.Ok() ? "version " + VersionText(made) : "another version";
        return Problem("This race was made by " + maker + " of Lane Rush and this is version " + std::string(version) +
                       ", which cannot replay it exactly.");
    }
    SharedRace race;
    race.version = std::string(version);
    const uint8_t flags = in.Byte();
    // Refusing the unknown bits first also keeps the lessons taken from the shift below within 0
    // to 7.
    if (flags & ~KNOWN_FLAGS) return Problem(DAMAGED);
    race.kind = flags & KIND_DAILY ? SharedRace::Kind::Daily : SharedRace::Kind::Level;
    race.lessons = static_cast<uint8_t>(flags >> LESSONS_SHIFT);
    race.level = static_cast<int>(in.Varint(MAX_LEVEL));
    if (race.kind == SharedRace::Kind::Daily) race.day = static_cast<int64_t>(in.Varint(MAX_DAY));
    race.seed = in.Fixed32();
    race.draws = in.Varint(UINT64_MAX);
    race.startPress = static_cast<int>(in.Varint(MAX_FRAME));
    const uint64_t count = in.Varint(MAX_TAPS);
    int frame = 0;
    for (uint64_t i = 0; i < count && in.Ok(); ++i) {
        const uint64_t step = in.Varint(MAX_FRAME);
        // A failed read gives step 0 and so ends here as well. The sum is made in 64 bits and
        // checked before it goes back into an int.
        if (step == 0 || frame + static_cast<int64_t>(step) > MAX_FRAME) return Problem(DAMAGED);
        frame += static_cast<int>(step);
        race.taps.push_back(frame);
    }
    // Bytes left after the last tap are refused even though the checksum matched.
    if (!in.Ok() || !in.AtEnd()) return Problem(DAMAGED);
    return Decoded{std::move(race), {}};
}

std::string Grouped(std::string_view code) {
    std::string text;
    for (size_t i = 0; i < code.size(); ++i) {
        // The space goes before a group, not after it, so "ABCDEFGH" becomes "ABCD EFGH" with none
        // at the end.
        if (i > 0 && i % 4 == 0) text += ' ';
        text += code[i];
    }
    return text;
}

std::string UnknownLevelProblem(int level) {
    return "This race code names level index " + std::to_string(level) + ", which this game does not have.";
}

std::string Fragment(std::string_view code) {
    return std::string(FRAGMENT_PREFIX) + std::string(code);
}

std::string CodeFromFragment(std::string_view fragment) {
    if (!fragment.empty() && fragment.front() == '#') fragment.remove_prefix(1);
    const std::string_view key = FRAGMENT_PREFIX.substr(1);
    if (fragment.substr(0, key.size()) != key) return {};
    fragment.remove_prefix(key.size());
    // Another parameter may follow the code: "#race=AB12&x=1" gives "AB12". With no '&', find
    // returns npos and substr keeps the rest.
    return std::string(fragment.substr(0, fragment.find('&')));
}

}  // namespace ShareCode
