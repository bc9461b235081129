// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SetupFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "SetupFixtures.h"
#include "model/SetupDefaults.h"
#include "support/FileSizeLimit.h"

namespace zelk {
namespace {

using test::readBytes;
using ::testing::HasSubstr;

// On failure this records an expectation with the error message and returns empty Bytes, so the
// test still runs its comparisons, which then fail against the empty value.
Bytes encodeOk(const SetupRecord& rec) {
    Result<Bytes> b = encodeSetup(rec);
    EXPECT_TRUE(b.ok()) << (b.ok() ? "" : b.message());
    return b.ok() ? b.value() : Bytes{};
}

// Same pattern as encodeOk, returning a default SetupRecord on failure.
SetupRecord decodeOk(const Bytes& bytes) {
    Result<SetupRecord> r = decodeSetup(bytes);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
    return r.ok() ? r.value() : SetupRecord{};
}

// Copies n bytes starting at from. There is no bounds check, so callers must keep from + n within
// b.size().
Bytes slice(const Bytes& b, std::size_t from, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// ------------------------------------------------------------------- golden bytes

TEST(SetupFileGolden, DefaultsFileLayout) {
    // With every text empty the file is 14412 bytes: a 14-byte header, nine panels of 1125 bytes,
    // then KbdEvents at 4 bytes each and the rest of the record.
    const Bytes b = encodeOk(defaultSavedSetup());
    ASSERT_EQ(b.size(), 14412u);
    ASSERT_EQ(b.size(), kEmptySetupFileSize);
    struct Golden {
        const char* what;
        std::size_t offset;
        Bytes bytes;
    };
    // Inside a panel, values take the first 130 bytes and the 2-byte lengths of the empty comments
    // take the next 130, c0. Later offsets are written as layout offset plus c0, so max_val[0]
    // sits at 390 + 130 = 520, after the 260 bytes of min_val.
    const std::size_t panel0 = 14, c0 = 130;
    const Golden golden[] = {
        {"devices and bounds header", 0, {0, 0, 0, 0, 0x01, 0, 0x09, 0, 0, 0, 0, 0, 0, 0}},
        {"panel 0 from is_open",
         panel0 + 977 + c0,
         {0x00, 0x00, 0x3C, 0x00, 0x60, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x14, 0x00, 0x14, 0x00, 0xD8, 0x27, 0x1C, 0x20}},
        {"KbdSetBase, BoardText, ShowPanels, UpdateOpt, ScrollAlways", 14412 - 8, {0, 0, 0, 0, 0x01, 0x01, 0, 0}},
        {"panel 0 max_val[0] = 1.0f", panel0 + 390 + c0, {0x00, 0x00, 0x80, 0x3F}},
        {"panel 1 starts after 1125 bytes with its values", panel0 + 1125, Bytes(130, 0)},
        {"panel 4 ctlr[32..33]", panel0 + 4 * 1125 + 911 + c0 + 32, {32, 33}},
        {"panel 8 is all zero from chan to win_height", panel0 + 8 * 1125 + 910 + c0, Bytes(85, 0)},
    };
    for (const Golden& g : golden) {
        SCOPED_TRACE(g.what);
        EXPECT_EQ(slice(b, g.offset, g.bytes.size()), g.bytes);
    }
}

// Encoding the defaults must match the stored defaults.stp byte for byte, so any layout change
// shows up against a file kept apart from the code.
TEST(SetupFileGolden, DefaultsMatchStoredFile) {
    EXPECT_EQ(encodeOk(defaultSavedSetup()), test::fixtureBytes("defaults.stp"));
}

// A text of n bytes adds n bytes where it stands and moves everything after it by n.
TEST(SetupFileGolden, TextMovesLaterOffsets) {
    struct Case {
        const char* what;
        std::size_t lengthAt;  // offset of the text's 2-byte length in the empty-text file
        void (*set)(SetupRecord&, const std::string&);
    };
    // Offsets are taken in the empty-text file. For example, comment 12 of panel 3 is at 14 + 3375
    // + 130 + 24 = 3543, and the last comment of panel 8 is at 14 + 9000 + 130 + 128 = 9272.
    const Case cases[] = {
        {"first comment of panel 0", 14 + 130,
         [](SetupRecord& r, const std::string& t) { r.Panels[0].comments[0] = t; }},
        {"comment 12 of panel 3", 14 + 3 * 1125 + 130 + 12 * 2,
         [](SetupRecord& r, const std::string& t) { r.Panels[3].comments[12] = t; }},
        {"last comment of panel 8", 14 + 8 * 1125 + 130 + 64 * 2,
         [](SetupRecord& r, const std::string& t) { r.Panels[8].comments[64] = t; }},
        {"Copy Board text", 14412 - 6, [](SetupRecord& r, const std::string& t) { r.BoardText = t; }},
    };
    const Bytes plain = encodeOk(defaultSavedSetup());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupRecord rec = defaultSavedSetup();
        c.set(rec, "caf\xC3\xA9!");  // five characters, six bytes of UTF-8
        const Bytes b = encodeOk(rec);
        // The file grows by 5, not 6, because each character takes one byte in the file; é is
        // written as the single byte 0xE9 checked below.
        ASSERT_EQ(b.size(), plain.size() + 5);
        EXPECT_EQ(slice(b, 0, c.lengthAt), slice(plain, 0, c.lengthAt));
        EXPECT_EQ(slice(b, c.lengthAt, 7), (Bytes{5, 0, 'c', 'a', 'f', 0xE9, '!'}));
        const std::size_t after = c.lengthAt + 2;
        // Everything after the length field is the empty-text file shifted right by the five text
        // bytes.
        EXPECT_EQ(slice(b, after + 5, plain.size() - after), slice(plain, after, plain.size() - after));
        EXPECT_EQ(decodeOk(b), rec);
    }
}

// ------------------------------------------------------------------- round trips

TEST(SetupFileRoundTrip, ReferenceFileDecodesAndEncodesBack) {
    const Bytes f = test::fixtureBytes("reference.stp");
    // The 14776 bytes are the 14412-byte layout plus 364 bytes of comment and Copy Board text.
    ASSERT_EQ(f.size(), 14776u);
    const SetupRecord r = decodeOk(f);
    // Decoding and then encoding gives back the same bytes, so nothing read is lost or normalised,
    // including the is_open value of 1 on panel 2.
    EXPECT_EQ(encodeOk(r), f);

    EXPECT_EQ(r.MidiInDev, 2);
    EXPECT_EQ(r.MidiOutDev, 3);
    const PanelRecord& p0 = r.Panels[0];
    EXPECT_EQ(p0.is_open, kTrue);
    EXPECT_EQ(p0.values[0], 127);
    EXPECT_EQ(p0.values[63], 64);
    EXPECT_EQ(p0.comments[0], "Cutoff");
    EXPECT_EQ(p0.comments[1], "R\xC3\xA9sonance \xE2\x82\xAC");
    EXPECT_EQ(p0.min_val[0], 20.0f);
    EXPECT_EQ(p0.max_val[0], 20000.0f);
    EXPECT_EQ(p0.curve[0], 0.01f);
    EXPECT_EQ(p0.curve[1], -3.5f);
    EXPECT_EQ(p0.chan, 5);
    EXPECT_EQ(p0.cc_offset, 10);
    EXPECT_EQ(p0.note_on, 1);
    EXPECT_EQ(p0.win_state, 2);
    EXPECT_EQ(p0.win_left, -300);
    EXPECT_EQ(r.Panels[2].is_open, 1);  // stored as is; counts as closed
    EXPECT_FALSE(isTrue(r.Panels[2].is_open));
    EXPECT_EQ(r.Panels[4].values[0], 16383);
    EXPECT_EQ(r.Panels[4].comments[31], std::string(300, 'x'));
    EXPECT_EQ(r.Panels[8].is_open, kTrue);
    EXPECT_EQ(r.KbdEvents[5], (KeyboardEvent{176, 3, 7, 100}));
    EXPECT_EQ(r.KbdEvents[1001], (KeyboardEvent{144, 9, 89, 64}));
    EXPECT_EQ(r.KeyMap[32], 100);
    EXPECT_EQ(r.KeyMap[90], 1);
    EXPECT_EQ(r.KbdSetBase, 192);
    EXPECT_EQ(r.BoardText, "instr 1\r\n\tkcc1 ctrl7 1, 7, 0, 1 ; \xC2\x81\xC2\x8D \xC3\xA9\r\nendin\r\n");
    EXPECT_EQ(r.ShowPanels, 0);
    EXPECT_EQ(r.UpdateOpt, 1);
    EXPECT_EQ(r.ScrollAlways, kTrue);
}

// Twenty fixed seeds keep the random records the same on every run, so a failure can be replayed
// from its seed.
TEST(SetupFileRoundTrip, RandomRecordsComeBackEqual) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const SetupRecord r = test::randomSetup(seed);
        const Bytes b = encodeOk(r);
        EXPECT_EQ(decodeOk(b), r);
    }
}

// Covers the extremes of each numeric type: the int16 limits, negative zero, the smallest
// denormal, infinity, the most negative float and a chan of 255.
TEST(SetupFileRoundTrip, ExtremeNumbersKeepTheirBits) {
    SetupRecord r = defaultSavedSetup();
    PanelRecord& p = r.Panels[1];
    p.values[0] = std::numeric_limits<std::int16_t>::min();
    p.values[64] = std::numeric_limits<std::int16_t>::max();
    p.min_val[0] = -0.0f;
    p.min_val[1] = std::numeric_limits<float>::denorm_min();
    p.max_val[0] = std::numeric_limits<float>::infinity();
    p.max_val[1] = -std::numeric_limits<float>::max();
    p.chan = 255;
    r.KbdSetBase = -1;
    const SetupRecord back = decodeOk(encodeOk(r));
    EXPECT_EQ(back, r);
    // Record equality treats -0.0f and 0.0f as equal, so the sign bit is checked separately.
    EXPECT_TRUE(std::signbit(back.Panels[1].min_val[0]));
}

TEST(SetupFileRoundTrip, NaNBitsSurvive) {
    Bytes f = test::fixtureBytes("reference.stp");
    // Offset of curve[0] in panel 0: header 14, then values 130 plus min_val and max_val at 260
    // each, then the comments' 130 length bytes and their 6 and 11 text bytes.
    const std::size_t curve0 = 14 + 650 + (130 + 6 + 11);  // panel 0 comments: "Cutoff", "Résonance €"
    const std::uint8_t nan[4] = {0x01, 0x00, 0xC0, 0x7F};  // a quiet NaN with a payload
    std::memcpy(f.data() + curve0, nan, 4);
    const SetupRecord r = decodeOk(f);
    // A NaN never equals itself, so record equality cannot be used here. Re-encoding and comparing
    // the bytes shows the payload was kept.
    EXPECT_TRUE(std::isnan(r.Panels[0].curve[0]));
    EXPECT_EQ(encodeOk(r), f);
}

TEST(SetupFileRoundTrip, BytesAfterTheRecordAreIgnored) {
    Bytes f = test::fixtureBytes("reference.stp");
    const SetupRecord expected = decodeOk(f);
    // Without a names argument, decodeSetup gives the same record whatever bytes follow it.
    for (const char* tail : {"x", "old tail of a longer setup file"}) {
        Bytes g = f;
        g.insert(g.end(), tail, tail + std::strlen(tail));
        EXPECT_EQ(decodeOk(g), expected);
    }
}

// ------------------------------------------------------------------- device names after the record

Bytes trailerOf(const std::string& output, const std::string& input) {
    // The trailer is the 8-byte marker, version 1, a zero byte and a 4-byte little-endian length
    // of the rest, then output and input, each as a 2-byte little-endian length and its raw bytes.
    // For synth:in and keys:out the length is 2 + 8 + 2 + 8 = 20, and the trailer is 34 bytes.
    Bytes t{'Z', 'E', 'L', 'K', 'D', 'E', 'V', 'S', 1, 0};
    const std::size_t length = 2 + output.size() + 2 + input.size();
    for (int k = 0; k < 4; ++k) t.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
    for (const std::string* name : {&output, &input}) {
        t.push_back(static_cast<std::uint8_t>(name->size() & 0xFF));
        t.push_back(static_cast<std::uint8_t>(name->size() >> 8));
        t.insert(t.end(), name->begin(), name->end());
    }
    return t;
}

TEST(SetupFileDeviceNames, TrailerFollowsTheRecordAndComesBack) {
    const SetupRecord rec = test::randomSetup(7);
    const Bytes record = encodeOk(rec);
    // The input name holds UTF-8 é, which the trailer keeps as its raw bytes, unlike texts inside
    // the record.
    const DeviceNames names{"fluidsynth:midi_00", "Keystation 61 \xC3\xA9:port 1"};
    const Result<Bytes> withNames = encodeSetup(rec, names);
    ASSERT_TRUE(withNames.ok());
    // The record exactly as without names, then the trailer, byte for byte.
    Bytes expected = record;
    const Bytes trailer = trailerOf(names.output, names.input);
    expected.insert(expected.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(withNames.value(), expected);

    // The names start stale, so the check proves decodeSetup overwrites both of them.
    DeviceNames back{"stale", "stale"};
    const Result<SetupRecord> decoded = decodeSetup(withNames.value(), &back);
    ASSERT_TRUE(decoded.ok()) << decoded.message();
    EXPECT_EQ(decoded.value(), rec);
    EXPECT_EQ(back, names);
    // A reader of the record alone gets the same record.
    EXPECT_EQ(decodeOk(withNames.value()), rec);

    // One name alone is kept too; the other comes back empty.
    for (const DeviceNames& one : {DeviceNames{"out only", ""}, DeviceNames{"", "in only"}}) {
        const Bytes b = encodeSetup(rec, one).value();
        // 14 bytes of marker, version and length, plus two 2-byte name lengths, which are written
        // even when a name is empty.
        EXPECT_EQ(b.size(), record.size() + 14 + 4 + one.output.size() + one.input.size());
        DeviceNames got;
        ASSERT_TRUE(decodeSetup(b, &got).ok());
        EXPECT_EQ(got, one);
    }
}

TEST(SetupFileDeviceNames, NoNamesWriteExactlyTheRecord) {
    const SetupRecord rec = defaultSavedSetup();
    // With both names empty, no trailer is written at all.
    EXPECT_EQ(encodeSetup(rec, DeviceNames{}).value(), test::fixtureBytes("defaults.stp"));
    // A name too long for its 2-byte length is left out rather than cut.
    EXPECT_EQ(encodeSetup(rec, DeviceNames{std::string(70000, 'n'), ""}).value(), test::fixtureBytes("defaults.stp"));
}

// Any tail that is not exactly one good trailer loads the record as before, with no names.
TEST(SetupFileDeviceNames, ForeignTruncatedOrCorruptTailsLoadTheRecordWithoutNames) {
    const Bytes record = test::fixtureBytes("reference.stp");
    const SetupRecord expected = decodeOk(record);
    const Bytes good = trailerOf("synth:in", "keys:out");
    // Offsets into good: t[3] lies inside the marker, t[8] is the version, t[10] is the lowest
    // byte of the 20-byte length, and t[14] is the low byte of the output name's length, changed
    // from 8 to 200.
    std::vector<std::pair<std::string, Bytes>> tails = {
        {"none", {}},
        {"text", Bytes{'o', 'l', 'd', ' ', 't', 'a', 'i', 'l'}},
        {"marker alone", Bytes(good.begin(), good.begin() + 8)},
        {"other marker",
         [&] {
             Bytes t = good;
             t[3] = 'X';
             return t;
         }()},
        {"version 2",
         [&] {
             Bytes t = good;
             t[8] = 2;
             return t;
         }()},
        {"length one too long",
         [&] {
             Bytes t = good;
             ++t[10];
             return t;
         }()},
        {"length one too short",
         [&] {
             Bytes t = good;
             --t[10];
             return t;
         }()},
        {"name longer than the trailer",
         [&] {
             Bytes t = good;
             t[14] = 200;
             return t;
         }()},
        {"bad UTF-8", trailerOf("synth\xC3", "keys")},
        {"overlong UTF-8", trailerOf("\xC0\xAF", "")},
        {"a byte after it",
         [&] {
             Bytes t = good;
             t.push_back(0);
             return t;
         }()},
        {"twice",
         [&] {
             Bytes t = good;
             t.insert(t.end(), good.begin(), good.end());
             return t;
         }()},
    };
    // Adds every proper prefix of the trailer, from 1 to 33 bytes.
    for (std::size_t cut = 1; cut < good.size(); ++cut)
        tails.emplace_back("cut to " + std::to_string(cut),
                           Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (const auto& [what, tail] : tails) {
        SCOPED_TRACE(what);
        Bytes file = record;
        file.insert(file.end(), tail.begin(), tail.end());
        // The names start stale, so the check shows that a rejected tail empties them instead of
        // leaving old values.
        DeviceNames names{"stale", "stale"};
        const Result<SetupRecord> r = decodeSetup(file, &names);
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(r.value(), expected);
        EXPECT_TRUE(names.empty()) << names.output << " / " << names.input;
    }
    // The good one, for contrast.
    Bytes file = record;
    file.insert(file.end(), good.begin(), good.end());
    DeviceNames names;
    ASSERT_TRUE(decodeSetup(file, &names).ok());
    EXPECT_EQ(names, (DeviceNames{"synth:in", "keys:out"}));
}

TEST(SetupFileDeviceNames, FilesKeepThem) {
    test::ScratchDir dir;
    const std::string path = dir / "named.stp";
    const SetupRecord rec = test::randomSetup(9);
    const DeviceNames names{"a2j:Synth [24] (playback): Synth", "ZELK In"};
    ASSERT_TRUE(writeSetupFile(path, rec, names).ok());
    DeviceNames back;
    const Result<SetupRecord> r = readSetupFile(path, &back);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.value(), rec);
    EXPECT_EQ(back, names);
    // A file that cannot be read leaves the caller's names alone.
    DeviceNames untouched{"kept", ""};
    // Unlike decodeSetup on a rejected tail, which empties the names, a read that fails leaves
    // them as they were.
    EXPECT_FALSE(readSetupFile(dir / "missing.stp", &untouched).ok());
    EXPECT_EQ(untouched.output, "kept");
}

// ------------------------------------------------------------------- text limit

TEST(SetupFileText, LongestTextFits) {
    // 65535 is the largest length the 2-byte field can hold. It appears as FF FF at 14406, the
    // length of the Copy Board text.
    SetupRecord r = defaultSavedSetup();
    r.BoardText = std::string(65535, 'a');
    const Bytes b = encodeOk(r);
    EXPECT_EQ(b.size(), 14412u + 65535u);
    EXPECT_EQ(slice(b, 14412 - 6, 2), (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(decodeOk(b), r);
}

TEST(SetupFileText, LimitCountsBytesInTheFile) {
    SetupRecord r = defaultSavedSetup();
    std::string euros;
    for (int i = 0; i < 30000; ++i) euros += "\xE2\x82\xAC";  // 90000 bytes of UTF-8, 30000 in the file
    r.BoardText = euros;
    EXPECT_EQ(encodeOk(r).size(), 14412u + 30000u);
}

TEST(SetupFileText, TooLongTextIsAnErrorNamingIt) {
    struct Case {
        void (*set)(SetupRecord&);
        const char* named;
    };
    const Case cases[] = {
        {[](SetupRecord& r) { r.BoardText = std::string(65536, 'a'); }, "Copy Board text"},
        {[](SetupRecord& r) { r.Panels[3].comments[12] = std::string(70000, 'b'); }, "Panels[3].comments[12]"},
    };
    // The message names the field, down to the panel and comment index, and states the 65535
    // limit.
    for (const Case& c : cases) {
        SetupRecord r = defaultSavedSetup();
        c.set(r);
        const Result<Bytes> b = encodeSetup(r);
        ASSERT_FALSE(b.ok());
        EXPECT_THAT(b.message(), HasSubstr(c.named));
        EXPECT_THAT(b.message(), HasSubstr("65535"));
    }
}

// ------------------------------------------------------------------- bad files

TEST(SetupFileErrors, EveryTruncationIsAnError) {
    const Bytes f = test::fixtureBytes("reference.stp");
    // Every prefix shorter than the reference file must fail, and the reported offset must lie
    // within the bytes given.
    for (std::size_t len = 0; len < f.size(); ++len) {
        const Result<SetupRecord> r = decodeSetup(std::span(f.data(), len));
        ASSERT_FALSE(r.ok()) << len;
        ASSERT_LE(r.error().offset, static_cast<std::int64_t>(len)) << len;
        ASSERT_GE(r.error().offset, 0) << len;
    }
}

TEST(SetupFileErrors, SayWhatAndWhere) {
    const Bytes defaults = encodeOk(defaultSavedSetup());
    struct Case {
        const char* what;
        Bytes bytes;
        std::int64_t offset;
        std::vector<const char*> mentions;
    };
    // Returns a copy of the defaults file with bytes overwritten starting at at. There is no
    // bounds check, so with must fit before the end.
    auto patched = [&](std::size_t at, Bytes with) {
        Bytes b = defaults;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // The reported offset is where the field being read starts, not where the data ran out. A
    // 9-byte file fails at 6, the start of the 4-byte panel count. A file missing its last byte
    // fails at 14410, where ScrollAlways begins. Panel 2 cut 500 bytes in reaches min_val[60],
    // since 260 + 60 * 4 = 500. KbdEvents cut 2 bytes into entry 10 reports entry 10.
    const Case cases[] = {
        {"empty", {}, 0, {"MidiInDev", "byte offset 0"}},
        {"one byte", {0}, 0, {"MidiInDev"}},
        {"cut in the bounds header", slice(defaults, 0, 9), 6, {"number of entries", "byte offset 6"}},
        {"cut inside panel 2", slice(defaults, 0, 14 + 2 * 1125 + 500), 14 + 2 * 1125 + 500, {"Panels[2].min_val[60]"}},
        {"cut inside KbdEvents",
         slice(defaults, 0, 14 + 9 * 1125 + 4 * 10 + 2),
         14 + 9 * 1125 + 4 * 10 + 2,
         {"KbdEvents[10]"}},
        {"last byte missing", slice(defaults, 0, 14411), 14410, {"ScrollAlways", "byte offset 14410"}},
        {"two dimensions", patched(4, {2, 0}), 4, {"2 dimensions"}},
        {"ten panels", patched(6, {10, 0, 0, 0}), 6, {"10 panels"}},
        {"no panels", patched(6, {0, 0, 0, 0}), 6, {"0 panels"}},
        {"huge panel count", patched(6, {0xFF, 0xFF, 0xFF, 0x7F}), 6, {"2147483647 panels"}},
        {"negative panel count", patched(6, {0xFF, 0xFF, 0xFF, 0xFF}), 6, {"-1 panels"}},
        {"lower bound 1", patched(10, {1, 0, 0, 0}), 10, {"lower bound of 1"}},
        {"comment running past the end",
         patched(14 + 130, {0xFF, 0xFF}),
         14 + 130,
         {"Panels[0].comments[0]", "65535 bytes long"}},
        {"Copy Board text running past the end", patched(14412 - 6, {5, 0}), 14412 - 6, {"BoardText"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<SetupRecord> r = decodeSetup(c.bytes);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().offset, c.offset);
        for (const char* m : c.mentions) EXPECT_THAT(r.message(), HasSubstr(m));
    }
}

TEST(SetupFileErrors, GarbageIsNoSetup) {
    // A fixed seed keeps the junk the same on every run.
    std::mt19937 rng(7);
    for (std::size_t size : {3u, 100u, 14412u, 100000u}) {
        Bytes junk(size);
        for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
        EXPECT_FALSE(decodeSetup(junk).ok()) << size;
    }
    const std::string text = "This is a plain text file, not a setup.\n";
    EXPECT_FALSE(decodeSetup(Bytes(text.begin(), text.end())).ok());
}

// ------------------------------------------------------------------- files

TEST(SetupFileIO, WriteThenRead) {
    test::ScratchDir dir;
    const std::string path = dir / "live.stp";
    const SetupRecord rec = test::randomSetup(42);
    // The file on disk holds exactly what encodeSetup returns for the record.
    ASSERT_TRUE(writeSetupFile(path, rec).ok());
    EXPECT_EQ(readBytes(path), encodeOk(rec));
    const Result<SetupRecord> back = readSetupFile(path);
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(back.value(), rec);
}

TEST(SetupFileIO, SavingOverALongerFileLeavesOnlyTheNewRecord) {
    test::ScratchDir dir;
    const std::string path = dir / "live.stp";
    // The old file is the 14776-byte reference, so a write that only overwrote in place would
    // leave its last 364 bytes behind.
    test::writeBytes(path, test::fixtureBytes("reference.stp"));
    ::chmod(path.c_str(), 0640);
    const SetupRecord rec = defaultSavedSetup();
    ASSERT_TRUE(writeSetupFile(path, rec).ok());
    EXPECT_EQ(readBytes(path), encodeOk(rec));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The replaced file keeps its permission bits, and the folder holds one entry, so no temporary
    // file is left over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temp files left
}

TEST(SetupFileIO, FailedSaveLeavesTheOldFile) {
    test::ScratchDir dir;
    const std::string path = dir / "live.stp";
    const Bytes old = test::fixtureBytes("reference.stp");
    test::writeBytes(path, old);
    SetupRecord rec = defaultSavedSetup();
    rec.BoardText = std::string(70000, 'z');
    // The text is over the 65535 limit, so encoding fails before any file is written.
    const Status s = writeSetupFile(path, rec);
    ASSERT_FALSE(s.ok());
    EXPECT_THAT(s.message(), HasSubstr("Copy Board"));
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A write that fails part-way (here at the file size limit, as on a full disk) must never
// replace the old file: it stays byte for byte, and no temporary file is left.
TEST(SetupFileIO, WriteThatFailsPartWayLeavesTheOldFile) {
    test::ScratchDir dir;
    const std::string path = dir / "live.stp";
    const Bytes old = test::fixtureBytes("defaults.stp");
    test::writeBytes(path, old);
    SetupRecord rec = defaultSavedSetup();
    rec.BoardText = std::string(30000, 'q');
    Status s = Status::success();
    // Each limit is below the 44412 bytes the new record needs (14412 plus 30000 text bytes), so
    // every write fails part-way.
    for (const rlim_t limit : {0, 4096, 20000}) {
        SCOPED_TRACE(limit);
        {
            // The braces end full's scope before the checks below read the file back.
            test::FileSizeLimit full(limit);
            s = writeSetupFile(path, rec);
        }
        ASSERT_FALSE(s.ok());
        EXPECT_THAT(s.message(), HasSubstr(std::strerror(EFBIG)));
        EXPECT_THAT(s.message(), HasSubstr("unchanged"));
        EXPECT_EQ(readBytes(path), old);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

TEST(SetupFileIO, NonRegularFilesAreRefusedWithoutWaiting) {
    test::ScratchDir dir;
    const std::string fifo = dir / "fifo.stp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO with no writer would block, and /dev/zero never ends, so both must be refused
    // before any read.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const Result<SetupRecord> r = readSetupFile(path);
        ASSERT_FALSE(r.ok());
        EXPECT_THAT(r.message(), HasSubstr("not a regular file"));
    }
    const Status w = writeSetupFile(fifo, defaultSavedSetup());
    ASSERT_FALSE(w.ok());
    EXPECT_THAT(w.message(), HasSubstr("not a regular file"));
}

TEST(SetupFileIO, WritesThroughALink) {
    test::ScratchDir dir;
    const std::string target = dir / "real.stp";
    const std::string link = dir / "link.stp";
    test::writeBytes(target, {1, 2, 3});
    std::filesystem::create_symlink(target, link);
    // Writing through the link must replace the target's contents and leave link.stp a symbolic
    // link.
    ASSERT_TRUE(writeSetupFile(link, defaultSavedSetup()).ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(target).size(), 14412u);
}

TEST(SetupFileIO, ErrorsSayWhy) {
    test::ScratchDir dir;
    test::writeBytes(dir / "short.stp", slice(test::fixtureBytes("defaults.stp"), 0, 5000));
    std::filesystem::create_directory(dir / "folder.stp");
    struct Case {
        std::string path;
        const char* mention;
    };
    // Read errors name the path and the cause. A short file reports the byte offset where decoding
    // stopped.
    const Case reads[] = {
        {dir / "missing.stp", "does not exist"},
        {dir / "folder.stp", "folder"},
        {dir / "short.stp", "byte offset"},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.path);
        const Result<SetupRecord> r = readSetupFile(c.path);
        ASSERT_FALSE(r.ok());
        EXPECT_THAT(r.message(), HasSubstr(c.path));
        EXPECT_THAT(r.message(), HasSubstr(c.mention));
    }
    const Case writes[] = {
        {dir / "no-such-folder" / "x.stp", "No such file"},
        {dir / "folder.stp", "folder"},
        {"", "no file name"},
    };
    for (const Case& c : writes) {
        SCOPED_TRACE(c.path);
        const Status s = writeSetupFile(c.path, defaultSavedSetup());
        ASSERT_FALSE(s.ok());
        EXPECT_THAT(s.message(), HasSubstr(c.mention));
    }
    // A failed write into a missing folder must not create that folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST(SetupFileIO, UnreadableFile) {
    // Root is not bound by file permission bits, so the chmod to 0 below would not stop the read.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    test::ScratchDir dir;
    const std::string path = dir / "locked.stp";
    test::writeBytes(path, test::fixtureBytes("defaults.stp"));
    ::chmod(path.c_str(), 0);
    const Result<SetupRecord> r = readSetupFile(path);
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.message(), HasSubstr("Permission denied"));
}

}  // namespace
}  // namespace zelk
