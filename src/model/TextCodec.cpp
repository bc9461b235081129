// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TextCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zelk {

namespace {

// Code points of bytes 0x80..0x9F; the undefined bytes stand for the C1 control of the same value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Bytes 0x80..0x9F are looked up in kHighControls; every other byte is its own code point, so 0xE9
// gives U+00E9.
constexpr char32_t codePointOf(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char32_t>(b);
}

// UTF-8 length of each byte's character.
constexpr std::array<std::uint8_t, 256> kUtf8Length = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = codePointOf(static_cast<unsigned char>(b));
        // Every code point from codePointOf is at most three bytes long in UTF-8. For example,
        // 0x41 needs one byte and 0xE9 needs two, so it adds one extra byte to the output size.
        t[b] = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
    }
    return t;
}();

// The byte for a code point, or '?' when 1252 has none.
// The 0x80..0x9F table sorted by code point, for a binary search.
struct Reverse {
    char32_t cp;
    unsigned char byte;
};
// std::lower_bound in byteOf needs this table in ascending code-point order. The sort runs at
// compile time, and the original byte travels with each code point.
constexpr std::array<Reverse, 32> kByCodePoint = [] {
    std::array<Reverse, 32> t{};
    for (std::size_t i = 0; i < 32; ++i) t[i] = {kHighControls[i], static_cast<unsigned char>(0x80 + i)};
    for (std::size_t i = 1; i < 32; ++i) {  // insertion sort: constexpr-friendly
        for (std::size_t j = i; j > 0 && t[j - 1].cp > t[j].cp; --j) std::swap(t[j - 1], t[j]);
    }
    return t;
}();

char byteOf(char32_t cp) {
    // ASCII and U+00A0..U+00FF map to the byte of the same value. A code point in U+0080..U+009F
    // is not passed straight through: it comes back only if the table holds it, and otherwise it
    // becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    const auto* it = std::lower_bound(kByCodePoint.begin(), kByCodePoint.end(), cp,
                                      [](const Reverse& r, char32_t c) { return r.cp < c; });
    return (it != kByCodePoint.end() && it->cp == cp) ? static_cast<char>(it->byte) : '?';
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when malformed.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    // These lead-byte ranges leave out C0, C1 and F5..FF. The `min` check below then catches
    // overlong three- and four-byte forms: E0 80 80 decodes to 0, which is below 0x800, so it is
    // rejected.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    // This bounds check stops a sequence cut off at the end of the text from reading past it.
    if (s.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Never longer than its UTF-8 form: written into room of that size, then cut to what was used.
template <class Out>
void appendAsWindows1252(Out& out, std::string_view utf8) {
    using Unit = typename Out::value_type;
    const std::size_t start = out.size();
    // Each valid sequence writes one byte and each malformed byte writes one '?', so the output
    // never outgrows this room.
    out.resize(start + utf8.size());
    Unit* o = out.data() + start;
    const char* in = utf8.data();
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            // If none of the eight bytes has its high bit set, they are all ASCII and are copied
            // unchanged.
            if ((word & 0x8080808080808080ull) == 0) {
                std::memcpy(o, &word, 8);
                o += 8;
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(in[i]) < 0x80) {
            *o++ = static_cast<Unit>(in[i++]);
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        // Only one byte is skipped, so the next byte is examined again. A lone C3 followed by 'A'
        // therefore gives "?A".
        if (len == 0) {
            *o++ = static_cast<Unit>('?');
            ++i;
        } else {
            *o++ = static_cast<Unit>(byteOf(cp));
            i += len;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const char* in = bytes.data();
    const std::size_t n = bytes.size();

    // Sized exactly first, then filled: no reallocation while converting. Eight bytes at a
    // time; only the bytes from 0x80 on are looked at one by one.
    std::size_t size = n;
    std::size_t i = 0;
    // First pass: each set high bit stands for one byte at or above 0x80. `high &= high - 1`
    // clears the lowest set bit, so each such byte is counted once.
    for (; n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        for (std::uint64_t high = word & kHighBits; high != 0; high &= high - 1) {
            const auto b = static_cast<unsigned char>(in[i + static_cast<std::size_t>(std::countr_zero(high)) / 8]);
            size += kUtf8Length[b] - 1u;
        }
    }
    for (; i < n; ++i) size += kUtf8Length[static_cast<unsigned char>(in[i])] - 1u;

    // The size is exact, so `put` can write through a raw pointer with no bounds checks.
    std::string out(size, '\0');
    char* o = out.data();
    // For a code point below 0x800, 0xE9 becomes 0xC0|3 = C3 followed by 0x80|0x29 = A9. Larger
    // code points take the three-byte form.
    auto put = [&o](unsigned char b) {
        if (b < 0x80) {
            *o++ = static_cast<char>(b);
            return;
        }
        const char32_t cp = codePointOf(b);
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
        } else {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    };
    // The second pass walks the same eight-byte groups and the same tail as the counting pass, so
    // it fills exactly `size` bytes.
    for (i = 0; n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        if ((word & kHighBits) == 0) {
            std::memcpy(o, &word, 8);
            o += 8;
        } else {
            for (std::size_t k = 0; k < 8; ++k) put(static_cast<unsigned char>(in[i + k]));
        }
    }
    for (; i < n; ++i) put(static_cast<unsigned char>(in[i]));
    return out;
}

std::string utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendAsWindows1252(out, utf8);
    return out;
}

void appendWindows1252(std::vector<std::uint8_t>& out, std::string_view utf8) { appendAsWindows1252(out, utf8); }

}  // namespace zelk
