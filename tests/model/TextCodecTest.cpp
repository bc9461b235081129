// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TextCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace zelk {
namespace {

struct Pair {
    const char* utf8;
    const char* cp1252;
};

// Characters that have a Windows-1252 form go there and back unchanged.
const Pair kBoth[] = {
    {"", ""},
    {"plain ASCII\r\n\t~", "plain ASCII\r\n\t~"},
    {"\xC3\xA9", "\xE9"},                                                  // é
    {"\xE2\x82\xAC", "\x80"},                                              // €
    {"\xC5\x93", "\x9C"},                                                  // œ
    {"\xC5\xB8", "\x9F"},                                                  // Ÿ
    {"\xE2\x84\xA2", "\x99"},                                              // ™
    {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                                      // no-break space, ÿ
    {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},  // bytes 1252 leaves undefined
    {"R\xC3\xA9sonance \xE2\x82\xAC", "R\xE9sonance \x80"},
};

TEST(TextCodec, ConvertsBothWays) {
    for (const Pair& p : kBoth) {
        SCOPED_TRACE(p.utf8);
        EXPECT_EQ(utf8ToWindows1252(p.utf8), p.cp1252);
        EXPECT_EQ(windows1252ToUtf8(p.cp1252), p.utf8);
    }
}

TEST(TextCodec, EveryByteComesBack) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    all.push_back('\0');
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(all)), all);
}

// Long texts are converted eight bytes at a time; every alignment of the non-ASCII bytes must
// give what converting byte by byte gives.
TEST(TextCodec, LongTextsMatchByteByByte) {
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(rng() % 40, '\0');
        for (char& c : bytes) c = static_cast<char>(rng() % 4 == 0 ? 0x80 + rng() % 128 : 0x20 + rng() % 90);
        std::string expected;
        for (char c : bytes) expected += windows1252ToUtf8(std::string(1, c));
        ASSERT_EQ(windows1252ToUtf8(bytes), expected);
        ASSERT_EQ(utf8ToWindows1252(expected), bytes);
        std::vector<std::uint8_t> appended = {'x'};
        appendWindows1252(appended, expected);
        ASSERT_EQ(std::string(appended.begin() + 1, appended.end()), bytes);
    }
}

// Characters without a Windows-1252 form and malformed UTF-8 become "?", one per character
// or per bad byte.
TEST(TextCodec, UnrepresentableBecomesQuestionMark) {
    const Pair cases[] = {
        {"\xE4\xB8\xAD", "?"},  // 中
        {"a\xF0\x9F\x8E\xB9"
         "b",
         "a?b"},                  // a 🎹 b
        {"\xC2\x80", "?"},        // U+0080: 0x80 is the euro sign in 1252
        {"\xC4\x80", "?"},        // Ā
        {"\xFF", "?"},            // not UTF-8 at all
        {"\xC3", "?"},            // cut sequence
        {"\xC0\xAF", "??"},       // overlong '/'
        {"\xED\xA0\x80", "???"},  // surrogate
        {"\xE2\x82"
         "x",
         "??x"},  // cut in the middle
    };
    for (const Pair& p : cases) {
        SCOPED_TRACE(p.cp1252);
        EXPECT_EQ(utf8ToWindows1252(p.utf8), p.cp1252);
    }
}

}  // namespace
}  // namespace zelk
