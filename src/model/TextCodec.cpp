#include "model/TextCodec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zelk {

namespace {

// Code points of bytes 0x80..0x9F; the undefined bytes stand for the C1 control of the same value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

constexpr char32_t codePointOf(unsigned char b) {
    return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char32_t>(b);
}

// UTF-8 length of each byte's character.
constexpr std::array<std::uint8_t, 256> kUtf8Length = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = codePointOf(static_cast<unsigned char>(b));
        t[b] = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
    }
    return t;
}();

// The byte for a code point, or '?' when 1252 has none.
char byteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when malformed.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Length of the run of ASCII bytes at s[i], copied as they are in both directions. Scans
// eight bytes at a time: texts are mostly ASCII and the Copy Board text can be long.
std::size_t asciiRun(std::string_view s, std::size_t i) {
    std::size_t j = i;
    while (s.size() - j >= 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + j, 8);
        if (word & 0x8080808080808080ull) break;
        j += 8;
    }
    while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
    return j - i;
}

template <class Out>
void appendWindows1252(Out& out, std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (const std::size_t n = asciiRun(utf8, i)) {
            const auto* run = reinterpret_cast<const typename Out::value_type*>(utf8.data() + i);
            out.insert(out.end(), run, run + n);
            i += n;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.push_back(static_cast<typename Out::value_type>(byteOf(cp)));
            i += len;
        }
    }
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    // Sized exactly first, then filled: no reallocation while converting.
    std::size_t size = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t n = asciiRun(bytes, i)) {
            size += n;
            i += n;
            continue;
        }
        size += kUtf8Length[static_cast<unsigned char>(bytes[i])];
        ++i;
    }
    std::string out(size, '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t n = asciiRun(bytes, i)) {
            std::memcpy(o, bytes.data() + i, n);
            o += n;
            i += n;
            continue;
        }
        const char32_t cp = codePointOf(static_cast<unsigned char>(bytes[i]));
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
        } else {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        ++i;
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendWindows1252(out, utf8);
    return out;
}

void AppendWindows1252(std::vector<std::uint8_t>& out, std::string_view utf8) {
    appendWindows1252(out, utf8);
}

}  // namespace zelk
