// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SetupJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "SetupFixtures.h"
#include "model/SetupDefaults.h"

namespace zelk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Parses the text over the given base. A failure is recorded as a non-fatal test failure carrying
// the parser's message, and an empty SetupRecord is returned so the caller's comparison fails too
// instead of reading an empty Result. The base defaults to defaultSavedSetup(), so callers pass
// one only when the result must not depend on it.
SetupRecord parseOk(const std::string& text, const SetupRecord& base = defaultSavedSetup()) {
    const Result<SetupRecord> r = parseSetupJson(text, base);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
    return r.ok() ? r.value() : SetupRecord{};
}

TEST(SetupJson, DumpThenParseGivesTheRecordBack) {
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const SetupRecord r = test::randomSetup(seed);
        // The base here is startupSetup(), and below it is an empty SetupRecord{}. An exact match
        // over either base shows every field comes from the dump and none is left over from the
        // base.
        EXPECT_EQ(parseOk(dumpSetupJson(r), startupSetup()), r);
    }
    // A stored file is round-tripped as well, so real values are covered and not only the random
    // ones.
    const SetupRecord reference = decodeSetup(test::fixtureBytes("reference.stp")).value();
    EXPECT_EQ(parseOk(dumpSetupJson(reference), SetupRecord{}), reference);
}

TEST(SetupJson, KeysAreFieldNamesInRecordOrder) {
    const Json j = setupToJson(defaultSavedSetup());
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    // The keys are compared as an ordered list, not a set, so setupToJson must keep the record's
    // field order when it builds the object.
    EXPECT_EQ(keys, (std::vector<std::string>{"MidiInDev", "MidiOutDev", "Panels", "KbdEvents", "KeyMap", "KbdSetBase",
                                              "BoardText", "ShowPanels", "UpdateOpt", "ScrollAlways"}));
    // The arrays are dumped at their full record size (9 panels, 1002 events, 257 map entries),
    // even where every entry holds the default.
    ASSERT_EQ(j["Panels"].size(), 9u);
    EXPECT_EQ(j["Panels"][0]["win_width"], 10200);
    EXPECT_EQ(j["Panels"][0]["view64"], -1);
    ASSERT_EQ(j["KbdEvents"].size(), 1002u);
    // The compact dump fixes both the field order inside an event and the absence of any spaces.
    EXPECT_EQ(j["KbdEvents"][1].dump(), R"({"msg_type":144,"chan":0,"data1":25,"data2":64})");
    EXPECT_EQ(j["KeyMap"].size(), 257u);
    EXPECT_EQ(j["UpdateOpt"], 1);
}

// Singles print as the shortest text that reads back as the same single.
TEST(SetupJson, SinglesPrintShortAndReadBackExactly) {
    struct Case {
        float value;
        const char* text;
    };
    // Infinities and NaNs have no JSON number form, so they are written as quoted texts. Each NaN
    // carries its full bit pattern in hex, so its payload and sign survive the round trip.
    const Case cases[] = {
        {0.1f, "0.1"},
        {0.01f, "0.01"},
        {-3.5f, "-3.5"},
        {20000.0f, "20000.0"},
        {-0.0f, "-0.0"},
        {1.0f / 3.0f, "0.33333334"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "\"inf\""},
        {-std::numeric_limits<float>::infinity(), "\"-inf\""},
        {std::bit_cast<float>(0x7FC00001u), "\"nan(0x7FC00001)\""},
        {std::bit_cast<float>(0xFF800123u), "\"nan(0xFF800123)\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetupRecord r = defaultSavedSetup();
        // Only one slot changes, so a failure points at the single formatter and not at the
        // defaults.
        r.Panels[2].curve[5] = c.value;
        const Json j = setupToJson(r);
        EXPECT_EQ(j["Panels"][2]["curve"][5].dump(), c.text);
        const SetupRecord back = parseOk(dumpSetupJson(r));
        // The bit patterns are compared, because == on floats treats -0.0f as equal to 0.0f and a
        // NaN as unequal to itself. This catches a lost sign or a lost NaN payload.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back.Panels[2].curve[5]), std::bit_cast<std::uint32_t>(c.value));
    }
}

// A dump on a terminal carries no control characters, and reads back the same.
TEST(SetupJson, DumpEscapesControlCharacters) {
    SetupRecord r = defaultSavedSetup();
    // ESC, CSI (U+009B), DEL, U+0081 (from byte 0x81), e acute, CR LF
    r.BoardText =
        "a\x1B[2J\xC2\x9B"
        "31m\x7F\xC2\x81\xC3\xA9\r\n";
    const std::string dump = dumpSetupJson(r);
    const std::string expected = "\"BoardText\": \"a\\u001b[2J\\u009b31m\\u007f\\u0081\xC3\xA9\\r\\n\"";
    EXPECT_NE(dump.find(expected), std::string::npos) << expected;
    bool clean = true;
    // A dump is unclean if it has any byte below 0x20 other than the dump's own line breaks, any
    // DEL, or any UTF-8 C1 character (lead byte 0xC2 followed by 0x80 to 0x9F).
    for (std::size_t i = 0; i < dump.size(); ++i) {
        const auto c = static_cast<unsigned char>(dump[i]);
        // At the last byte, next is 0, so a trailing 0xC2 is never read past the end of the
        // string.
        const auto next = i + 1 < dump.size() ? static_cast<unsigned char>(dump[i + 1]) : 0;
        if ((c < 0x20 && c != '\n') || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) clean = false;
    }
    EXPECT_TRUE(clean);
    EXPECT_EQ(parseOk(dump), r);
}

TEST(SetupJson, MissingFieldsKeepTheBase) {
    EXPECT_EQ(parseOk("{}"), defaultSavedSetup());
    // Arrays shorter than the record fill from index 0 and keep the rest. An empty object {} at
    // Panels[0] leaves that panel exactly as the base has it.
    const SetupRecord r = parseOk(R"({
        "Panels": [{}, {"chan": 5, "values": [1, 2], "comments": ["Cutoff"], "is_open": true}],
        "KbdEvents": [{"data2": 100}],
        "KeyMap": [7],
        "ScrollAlways": -1,
        "BoardText": "line\r\n"
    })");
    SetupRecord expected = defaultSavedSetup();
    expected.Panels[1].chan = 5;
    expected.Panels[1].values[0] = 1;
    expected.Panels[1].values[1] = 2;
    expected.Panels[1].comments[0] = "Cutoff";
    // JSON true becomes kTrue; ScrollAlways is given as -1 and compared with kTrue, so this check
    // holds only while kTrue is -1.
    expected.Panels[1].is_open = kTrue;
    expected.KbdEvents[0].data2 = 100;
    expected.KeyMap[0] = 7;
    expected.ScrollAlways = kTrue;
    expected.BoardText = "line\r\n";
    EXPECT_EQ(r, expected);
}

TEST(SetupJson, ValuesAreTakenAsStored) {
    // Integers take whole-valued floats such as 32767.0, and the exact type limits -32768 and 255
    // are accepted. A single takes an integer like 3, and 1e-50 underflows to 0 instead of being
    // refused, unlike 1e39 in the bad-document cases.
    const SetupRecord r = parseOk(R"({"Panels": [{"is_open": 1, "view64": false, "win_left": -32768, "chan": 255,
                                               "min_val": [3, 1e-50, 2.5]}], "MidiOutDev": 32767.0})");
    // is_open keeps 1 as stored; it is not turned into kTrue.
    EXPECT_EQ(r.Panels[0].is_open, 1);
    EXPECT_EQ(r.Panels[0].view64, kFalse);
    EXPECT_EQ(r.Panels[0].win_left, -32768);
    EXPECT_EQ(r.Panels[0].chan, 255);
    EXPECT_EQ(r.Panels[0].min_val[0], 3.0f);
    EXPECT_EQ(r.Panels[0].min_val[1], 0.0f);
    EXPECT_EQ(r.Panels[0].min_val[2], 2.5f);
    EXPECT_EQ(r.MidiOutDev, 32767);
}

// The device names follow the record's fields, only when there are any, and read back; a
// document without them gives none.
TEST(SetupJson, DeviceNamesFollowTheRecordAndMayBeLeftOut) {
    const SetupRecord rec = test::randomSetup(5);
    const DeviceNames names{"fluidsynth:midi_00", "Keys \xE2\x82\xAC:out"};
    const Json j = setupToJson(rec, names);
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    // The two names come after the record's ten fields: output first, then input.
    ASSERT_EQ(keys.size(), 12u);
    EXPECT_EQ(keys[9], "ScrollAlways");
    EXPECT_EQ(keys[10], "MidiOutName");
    EXPECT_EQ(keys[11], "MidiInName");
    EXPECT_EQ(j["MidiOutName"], names.output);

    // Both names are pre-filled with "stale", so the check shows the parse overwrites each of
    // them.
    DeviceNames back{"stale", "stale"};
    const Result<SetupRecord> r = parseSetupJson(dumpSetupJson(rec, names), startupSetup(), &back);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.value(), rec);
    EXPECT_EQ(back, names);

    // An empty output name leaves its key out even when the input name is set. An all-empty
    // DeviceNames dumps exactly as if no names were passed.
    EXPECT_EQ(setupToJson(rec, DeviceNames{"", "only in"}).count("MidiOutName"), 0u);
    EXPECT_EQ(dumpSetupJson(rec, DeviceNames{}), dumpSetupJson(rec));
    back = {"stale", "stale"};
    ASSERT_TRUE(parseSetupJson(R"({"MidiOutDev": 3, "MidiInName": "keys:out"})", defaultSavedSetup(), &back).ok());
    // A name missing from the document is reset to empty rather than keeping the stale value.
    EXPECT_EQ(back, (DeviceNames{"", "keys:out"}));
    // Without a place for the names they are still accepted.
    EXPECT_EQ(parseOk(R"({"MidiOutName": "synth:in"})"), defaultSavedSetup());

    for (const char* bad : {R"({"MidiOutName": 5})", R"({"MidiInName": ["x"]})"}) {
        SCOPED_TRACE(bad);
        const Result<SetupRecord> e = parseSetupJson(bad, defaultSavedSetup(), &back);
        ASSERT_FALSE(e.ok());
        EXPECT_THAT(e.message(), HasSubstr("it must be a text"));
    }
    // A name of 65536 bytes is refused, and the message gives its length.
    const std::string tooLong = R"({"MidiOutName": ")" + std::string(65536, 'n') + "\"}";
    const Result<SetupRecord> e = parseSetupJson(tooLong, defaultSavedSetup(), &back);
    ASSERT_FALSE(e.ok());
    EXPECT_THAT(e.message(), HasSubstr("MidiOutName is 65536 bytes long"));
}

TEST(SetupJson, BadDocumentsSayWhatIsWrong) {
    struct Case {
        const char* json;
        std::vector<const char*> mentions;
    };
    // Messages name the full path with indexes, such as Panels[0].chan, plus the value and, where
    // one applies, the allowed range.
    const Case cases[] = {
        {R"({"Panels": [{"chan": 300}]})", {"Panels[0].chan is 300", "0 to 255"}},
        {R"({"MidiInDev": 40000})", {"MidiInDev is 40000", "-32768 to 32767"}},
        {R"({"MidiInDev": -1.5})", {"MidiInDev is -1.5", "whole number"}},
        {R"({"KeyMap": [0, -1]})", {"KeyMap[1] is -1"}},
        {R"({"KbdEvents": [{}, {"msg_type": 256}]})", {"KbdEvents[1].msg_type is 256"}},
        {R"({"KbdEvents": [{"velocity": 1}]})", {"\"KbdEvents[0].velocity\" is not a field"}},
        {R"({"Panels": [{},{},{},{},{},{},{},{},{},{}]})", {"Panels has 10 entries", "at most 9"}},
        {R"({"Panels": [{"values": [)"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}]}",
         {"Panels[0].values has 66 entries"}},
        {R"({"Panels": {}})", {"Panels must be an array"}},
        {R"({"Panels": [5]})", {"Panels[0] must be an object"}},
        {R"({"Bogus": 1})", {"\"Bogus\" is not a field"}},
        {R"({"Panels": [{"comments": [1]}]})", {"Panels[0].comments[0] is 1", "text"}},
        {R"({"Panels": [{"curve": [1e39]}]})", {"Panels[0].curve[0]", "out of the range of a single"}},
        {R"({"Panels": [{"curve": ["x"]}]})", {"Panels[0].curve[0] is \"x\""}},
        {R"j({"Panels": [{"curve": ["nan(0x00000001)"]}]})j", {"Panels[0].curve[0]"}},
        {R"({"BoardText": 5})", {"BoardText is 5"}},
        {R"({"ScrollAlways": "yes"})", {"ScrollAlways is \"yes\""}},
        {R"({"ShowPanels": true})", {"ShowPanels is true"}},
        {R"([1, 2])", {"The document must be an object"}},
        {"{\"MidiInDev\": 1,\n \"MidiOutDev\": }", {"not valid JSON", "line 2"}},
        {"", {"not valid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Result<SetupRecord> r = parseSetupJson(c.json, defaultSavedSetup());
        ASSERT_FALSE(r.ok());
        for (const char* m : c.mentions) EXPECT_THAT(r.message(), HasSubstr(m));
        // Every message is a single line, even for the syntax error in a document that spans two
        // lines.
        EXPECT_THAT(r.message(), Not(HasSubstr("\n")));
    }
}

}  // namespace
}  // namespace zelk
