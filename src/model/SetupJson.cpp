// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SetupJson.h"

#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>

namespace zelk {

namespace {

// ---------------------------------------------------------------- record to JSON

Json floatToJson(float f) {
    // A NaN keeps its exact bits as a string: "nan(0x", eight uppercase hex digits and ")", 15
    // characters, which readFloat parses back.
    if (std::isnan(f)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "nan(0x%08" PRIX32 ")", std::bit_cast<std::uint32_t>(f));
        return buf;
    }
    // JSON has no infinities, so they are written as strings too.
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    // The shortest text that reads back as f, carried as the double it names, so the JSON
    // shows 0.1 rather than 0.10000000149011612. Should that double not round back to f,
    // the exact value of f is used.
    char buf[64];
    // to_chars without a format gives the shortest text that reads back as f; for 0.1f that is
    // "0.1".
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    // The double read from "0.1" converts back to 0.1f, so 0.1 is kept; the exact value of f is
    // used only when that check fails.
    if (static_cast<float>(d) != f) d = f;
    return d;
}

template <class T, std::size_t N>
Json floatsToJson(const std::array<T, N>& a) {
    Json j = Json::array();
    for (float f : a) j.push_back(floatToJson(f));
    return j;
}

template <class T, std::size_t N>
Json intsToJson(const std::array<T, N>& a) {
    Json j = Json::array();
    // Widening to int makes uint8_t entries come out as numbers, not characters.
    for (T v : a) j.push_back(static_cast<int>(v));
    return j;
}

Json panelToJson(const PanelRecord& p) {
    Json j;
    j["values"] = intsToJson(p.values);
    j["comments"] = p.comments;
    j["min_val"] = floatsToJson(p.min_val);
    j["max_val"] = floatsToJson(p.max_val);
    j["curve"] = floatsToJson(p.curve);
    j["chan"] = p.chan;
    j["ctlr"] = intsToJson(p.ctlr);
    j["cc_offset"] = p.cc_offset;
    // Truth fields go out as their stored integers; readTruth also takes true and false back.
    j["is_open"] = p.is_open;
    j["note_num"] = p.note_num;
    j["note_chan"] = p.note_chan;
    j["note_vel"] = p.note_vel;
    j["note_on"] = p.note_on;
    j["view64"] = p.view64;
    j["win_state"] = p.win_state;
    j["win_left"] = p.win_left;
    j["win_top"] = p.win_top;
    j["win_width"] = p.win_width;
    j["win_height"] = p.win_height;
    return j;
}

// ---------------------------------------------------------------- JSON to record

struct FieldError {
    // Thrown by fail() and readObject, and caught only in setupFromJson, which turns the message
    // into an Error.
    std::string message;
};

// A piece of the user's input as it may appear in a message: control characters escaped (so
// nothing reaches a terminal as a control sequence), and at most about 40 characters of it.
std::string excerpt(std::string_view text, std::size_t longest = 40) {
    std::string out;
    std::size_t i = 0;
    for (; i < text.size() && out.size() < longest; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // next is 0 at the end of the text, which is never a C1 second byte.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        char esc[8];
        if (b < 0x20 || b == 0x7F) {
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out += esc;
        } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {  // a C1 control in UTF-8
            std::snprintf(esc, sizeof esc, "\\u%04x", next);
            out += esc;
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    // Never end inside a UTF-8 sequence.
    if (i < text.size()) {
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        out += "...";
    }
    return out;
}

// The value the user gave, for a message. Arrays and objects are named by their kind and
// size, never written out: they may be nested deeper than any stack.
std::string shown(const Json& v) {
    // Only the count is shown: "an array of 3 entries".
    if (v.is_array()) return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries");
    if (v.is_object()) return "an object of " + std::to_string(v.size()) + (v.size() == 1 ? " member" : " members");
    if (v.is_string()) return "\"" + excerpt(v.get_ref<const std::string&>()) + "\"";
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Each field error starts with the path: "Panels[2].chan is 300; ...".
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw FieldError{path + " " + what}; }

std::string memberPath(const std::string& path, const std::string& key) {
    // Keys come from the input too, so they pass through excerpt before they reach a message.
    const std::string shownKey = excerpt(key);
    return path.empty() ? shownKey : path + "." + shownKey;
}
std::string entryPath(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

template <class T>
void readInt(const Json& v, const std::string& path, T& out, bool truth = false) {
    // For uint8_t the range is 0..255; for int16_t it is -32768..32767.
    constexpr long long lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    auto outOfRange = [&] {
        fail(path, "is " + shown(v) + "; it must be a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi) + (truth ? " (-1 true, 0 false)." : "."));
    };
    // true and false are accepted only for truth fields; other fields reject booleans through
    // outOfRange.
    if (truth && v.is_boolean()) {
        out = static_cast<T>(v.get<bool>() ? kTrue : kFalse);
        return;
    }
    long long n = 0;
    // Unsigned values are checked before the cast, so a huge number cannot wrap into a small long
    // long.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) outOfRange();
        n = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // A float must be whole and in range: for a uint8_t field, 255.0 gives 255, while 255.5
        // and 256.0 fail.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::floor(d)) outOfRange();
        n = static_cast<long long>(d);
    } else {
        outOfRange();
    }
    // Covers the signed path: -1 in a uint8_t field fails here.
    if (n < lo || n > hi) outOfRange();
    out = static_cast<T>(n);
}

void readTruth(const Json& v, const std::string& path, std::int16_t& out) { readInt(v, path, out, true); }

void readFloat(const Json& v, const std::string& path, float& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "inf") {
            out = std::numeric_limits<float>::infinity();
            return;
        }
        if (s == "-inf") {
            out = -std::numeric_limits<float>::infinity();
            return;
        }
        if (s == "nan") {
            out = std::numeric_limits<float>::quiet_NaN();
            return;
        }
        std::uint32_t bits = 0;
        // The eight hex digits lie at offsets 6 to 13, between "nan(0x" and ")".
        if (s.size() == 15 && s.compare(0, 6, "nan(0x") == 0 && s.back() == ')') {
            const auto r = std::from_chars(s.data() + 6, s.data() + 14, bits, 16);
            const float f = std::bit_cast<float>(bits);
            // All eight digits must parse and the bits must form a NaN; a pattern of an ordinary
            // number falls through to the error.
            if (r.ptr == s.data() + 14 && std::isnan(f)) {
                out = f;
                return;
            }
        }
        fail(path, "is " + shown(v) + R"(; it must be a number, "inf", "-inf" or "nan".)");
    }
    if (!v.is_number()) fail(path, "is " + shown(v) + "; it must be a number.");
    const double d = v.get<double>();
    // Beyond this, rounding to single precision would give infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    // The test is made on the double before the cast, so an out-of-range value fails here instead
    // of becoming infinity.
    if (!(std::fabs(d) < kOverflow)) fail(path, "is " + shown(v) + "; that is out of the range of a single.");
    out = static_cast<float>(d);
}

void readText(const Json& v, const std::string& path, std::string& out) {
    if (!v.is_string()) fail(path, "is " + shown(v) + "; it must be a text in double quotes.");
    // Texts are kept as parsed UTF-8; their 65535-byte limit in the file is checked only by
    // encodeSetup when saving.
    out = v.get<std::string>();
}

// An array of at most N entries; entries left out keep their values.
template <class T, std::size_t N, class Read>
void readArray(const Json& v, const std::string& path, std::array<T, N>& a, Read read) {
    if (!v.is_array()) fail(path, "must be an array of " + std::to_string(N) + " entries.");
    if (v.size() > N) {
        fail(path, "has " + std::to_string(v.size()) + " entries; it has at most " + std::to_string(N) + ".");
    }
    // Entries past v.size() keep their values: a "values" array of 2 changes only values[0] and
    // values[1].
    for (std::size_t i = 0; i < v.size(); ++i) read(v[i], entryPath(path, i), a[i]);
}

struct Member {
    const char* name;
    // read receives the member's value and its full path for messages.
    std::function<void(const Json&, const std::string&)> read;
};

void readObject(const Json& v, const std::string& path, std::initializer_list<Member> members) {
    if (!v.is_object()) fail(path.empty() ? std::string("The document") : path, "must be an object { ... }.");
    for (const auto& [key, value] : v.items()) {
        const Member* m = nullptr;
        for (const Member& candidate : members) {
            if (key == candidate.name) m = &candidate;
        }
        // Unknown keys fail instead of being ignored, so a misspelt field name is reported.
        if (!m) throw FieldError{"\"" + memberPath(path, key) + "\" is not a field of the setup record."};
        // Members are read in the document's order, and the first one that fails throws and ends
        // the whole read.
        m->read(value, memberPath(path, key));
    }
}

template <class T>
auto intInto(T& field) {
    // The lambda holds a reference to the field. It is only called during the readObject call that
    // lists it, while the record still lives.
    return [&field](const Json& v, const std::string& p) { readInt(v, p, field); };
}
auto truthInto(std::int16_t& field) {
    return [&field](const Json& v, const std::string& p) { readTruth(v, p, field); };
}
template <class T, std::size_t N>
auto intsInto(std::array<T, N>& a) {
    return [&a](const Json& v, const std::string& p) {
        readArray(v, p, a, [](const Json& e, const std::string& ep, T& out) { readInt(e, ep, out); });
    };
}
// min_val, max_val and curve share this array type.
auto floatsInto(std::array<float, kPanelEntries>& a) {
    return [&a](const Json& v, const std::string& p) { readArray(v, p, a, readFloat); };
}

// Members left out keep the values the panel already had.
void readPanel(const Json& v, const std::string& path, PanelRecord& p) {
    readObject(v, path,
               {
                   {"values", intsInto(p.values)},
                   {"comments", [&](const Json& j, const std::string& s) { readArray(j, s, p.comments, readText); }},
                   {"min_val", floatsInto(p.min_val)},
                   {"max_val", floatsInto(p.max_val)},
                   {"curve", floatsInto(p.curve)},
                   {"chan", intInto(p.chan)},
                   {"ctlr", intsInto(p.ctlr)},
                   {"cc_offset", intInto(p.cc_offset)},
                   {"is_open", truthInto(p.is_open)},
                   {"note_num", intInto(p.note_num)},
                   {"note_chan", intInto(p.note_chan)},
                   {"note_vel", intInto(p.note_vel)},
                   {"note_on", intInto(p.note_on)},
                   {"view64", truthInto(p.view64)},
                   {"win_state", intInto(p.win_state)},
                   {"win_left", intInto(p.win_left)},
                   {"win_top", intInto(p.win_top)},
                   {"win_width", intInto(p.win_width)},
                   {"win_height", intInto(p.win_height)},
               });
}

void readKeyboardEvent(const Json& v, const std::string& path, KeyboardEvent& e) {
    readObject(v, path,
               {
                   {"msg_type", intInto(e.msg_type)},
                   {"chan", intInto(e.chan)},
                   {"data1", intInto(e.data1)},
                   {"data2", intInto(e.data2)},
               });
}

// ---------------------------------------------------------------- text layout

// A scalar, or an array/object of scalars only: written on one line.
bool isFlat(const Json& v) {
    // Scalars count as flat, and so do empty arrays and objects.
    if (!v.is_structured()) return true;
    for (const Json& e : v) {
        if (e.is_structured()) return false;
    }
    return true;
}

// JSON escapes only the controls below 0x20; DEL and the C1 controls (U+0080..U+009F, which
// setup texts hold for the bytes 1252 leaves undefined) are escaped too, so a dump shown on a
// terminal cannot carry control sequences.
std::string scalarText(const Json& v) {
    // With the replace handler, invalid UTF-8 in a text is written with replacement characters
    // instead of throwing.
    std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!v.is_string()) return s;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        char esc[8];
        // DEL is a single byte in UTF-8 and passes dump unescaped.
        if (b == 0x7F) {
            out += "\\u007f";
        } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
            std::snprintf(esc, sizeof esc, "\\u%04x", next);
            out += esc;
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

void writeLayout(std::string& out, const Json& v, int indent) {
    const bool isObject = v.is_object();
    // The top object holds Panels, an array of objects, so both are spread over lines. A panel's
    // "values" holds only numbers and stays on one line.
    if (isFlat(v)) {
        if (!v.is_structured()) {
            out += scalarText(v);
            return;
        }
        out += isObject ? '{' : '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            if (isObject) out += scalarText(it.key()) + ": ";
            out += scalarText(*it);
        }
        out += isObject ? '}' : ']';
        return;
    }
    // Members sit two spaces deeper than the line that opens their bracket.
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    out += isObject ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (isObject) out += scalarText(it.key()) + ": ";
        writeLayout(out, *it, indent + 2);
    }
    out += '\n' + std::string(static_cast<std::size_t>(indent), ' ') + (isObject ? '}' : ']');
}

}  // namespace

Json setupToJson(const SetupRecord& rec, const DeviceNames& names) {
    Json j;
    j["MidiInDev"] = rec.MidiInDev;
    j["MidiOutDev"] = rec.MidiOutDev;
    Json panels = Json::array();
    for (const PanelRecord& p : rec.Panels) panels.push_back(panelToJson(p));
    j["Panels"] = std::move(panels);
    Json events = Json::array();
    for (const KeyboardEvent& e : rec.KbdEvents) {
        events.push_back(Json{{"msg_type", e.msg_type}, {"chan", e.chan}, {"data1", e.data1}, {"data2", e.data2}});
    }
    j["KbdEvents"] = std::move(events);
    j["KeyMap"] = intsToJson(rec.KeyMap);
    j["KbdSetBase"] = rec.KbdSetBase;
    j["BoardText"] = rec.BoardText;
    j["ShowPanels"] = rec.ShowPanels;
    j["UpdateOpt"] = rec.UpdateOpt;
    j["ScrollAlways"] = rec.ScrollAlways;
    // Empty names are left out, so a dump of a record without names has no name members.
    if (!names.output.empty()) j["MidiOutName"] = names.output;
    if (!names.input.empty()) j["MidiInName"] = names.input;
    return j;
}

Result<SetupRecord> setupFromJson(const Json& doc, const SetupRecord& base, DeviceNames* names) {
    // Starts from a copy of base, so members missing from doc keep base's values, and base itself
    // is never changed.
    Result<SetupRecord> result{base};
    SetupRecord& r = result.value();
    DeviceNames found;
    auto deviceName = [](std::string& into) {
        return [&into](const Json& v, const std::string& p) {
            readText(v, p, into);
            // The same limit as a trailer name's 2-byte length; a longer name would be dropped
            // when saving.
            if (into.size() > kMaxTextBytes)
                fail(p, "is " + std::to_string(into.size()) + " bytes long; a device name has at most 65535.");
        };
    };
    try {
        // The empty path makes the top-level message read "The document must be an object { ...
        // }.".
        readObject(doc, "",
                   {
                       {"MidiInDev", intInto(r.MidiInDev)},
                       {"MidiOutDev", intInto(r.MidiOutDev)},
                       {"Panels", [&](const Json& v, const std::string& p) { readArray(v, p, r.Panels, readPanel); }},
                       {"KbdEvents",
                        [&](const Json& v, const std::string& p) { readArray(v, p, r.KbdEvents, readKeyboardEvent); }},
                       {"KeyMap", intsInto(r.KeyMap)},
                       {"KbdSetBase", intInto(r.KbdSetBase)},
                       {"BoardText", [&](const Json& v, const std::string& p) { readText(v, p, r.BoardText); }},
                       {"ShowPanels", intInto(r.ShowPanels)},
                       {"UpdateOpt", intInto(r.UpdateOpt)},
                       {"ScrollAlways", truthInto(r.ScrollAlways)},
                       {"MidiOutName", deviceName(found.output)},
                       {"MidiInName", deviceName(found.input)},
                   });
    } catch (const FieldError& e) {
        return Error{e.message};
    }
    // The names are handed back only when the whole document was read; a failure leaves *names as
    // it was.
    if (names) *names = std::move(found);
    return result;
}

std::string dumpSetupJson(const SetupRecord& rec, const DeviceNames& names) {
    std::string out;
    writeLayout(out, setupToJson(rec, names), 0);
    out += '\n';
    return out;
}

Result<SetupRecord> parseSetupJson(std::string_view text, const SetupRecord& base, DeviceNames* names) {
    Json doc;
    try {
        // Invalid JSON throws here, before base is copied or read.
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        std::string what = e.what();  // "[json.exception.parse_error.101] parse error at line 2, ..."
        // Only a message that starts with the library's bracketed id loses it, up to and including
        // "] ".
        if (const auto end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != std::string::npos) {
            what.erase(0, end + 2);
        }
        // The library's message may quote the input, so excerpt escapes its control characters and
        // cuts it near 300 characters.
        return Error{"This is not valid JSON: " + excerpt(what, 300)};
    }
    return setupFromJson(doc, base, names);
}

}  // namespace zelk
