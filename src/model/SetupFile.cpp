// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SetupFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>

#include "model/TextCodec.h"

namespace zelk {

namespace {

// Names a field in messages: "MidiOutDev", "Panels[3].comments[12]", "KbdEvents[7]".
struct Field {
    const char* name;
    // -1 means the part is not shown: panel -1 leaves out the "Panels[n]." prefix and entry -1 the
    // "[k]" suffix. The brace form {"values", 3} sets only the panel.
    int panel = -1;
    int entry = -1;

    std::string describe() const {
        std::string s;
        if (panel >= 0) s = "Panels[" + std::to_string(panel) + "].";
        s += name;
        if (entry >= 0) s += "[" + std::to_string(entry) + "]";
        return s;
    }
};

// The Panels bounds header, 2 + 4 + 4 bytes. encodeSetup writes these three values, and
// readBoundsHeader rejects a file whose header differs from any of them.
constexpr std::int16_t kBoundsDims = 1;
constexpr std::int32_t kBoundsCount = kPanelCount;
constexpr std::int32_t kBoundsLower = 0;

// ---------------------------------------------------------------- writing

class Writer {
public:
    // Reserving the expected size up front keeps the buffer from being reallocated while fields
    // are appended.
    explicit Writer(std::size_t reserve) { out_.reserve(reserve); }

    void u8(std::uint8_t v) { out_.push_back(v); }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    // Little-endian, low byte first: 0x1234 is written as 34 12, and i16(-1) as FF FF through the
    // unsigned cast.
    void u16(std::uint16_t v) {
        const std::uint8_t b[2] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
        out_.insert(out_.end(), b, b + 2);
    }
    void i32(std::int32_t v) {
        std::uint8_t b[4];
        put32(b, static_cast<std::uint32_t>(v));
        out_.insert(out_.end(), b, b + 4);
    }
    // Whole arrays go through one buffer: one insert instead of one per byte.
    template <std::size_t N>
    void i16s(const std::array<std::int16_t, N>& a) {
        // A stack buffer of 2 * N bytes, filled in the same byte order as u16.
        std::uint8_t b[2 * N];
        for (std::size_t k = 0; k < N; ++k) {
            const auto u = static_cast<std::uint16_t>(a[k]);
            b[2 * k] = static_cast<std::uint8_t>(u & 0xFF);
            b[2 * k + 1] = static_cast<std::uint8_t>(u >> 8);
        }
        out_.insert(out_.end(), b, b + 2 * N);
    }
    template <std::size_t N>
    void f32s(const std::array<float, N>& a) {
        std::uint8_t b[4 * N];
        // bit_cast copies the float's bits unchanged, so NaN payloads and negative zero come back
        // exactly on reading.
        for (std::size_t k = 0; k < N; ++k) put32(b + 4 * k, std::bit_cast<std::uint32_t>(a[k]));
        out_.insert(out_.end(), b, b + 4 * N);
    }
    template <std::size_t N>
    void u8s(const std::array<std::uint8_t, N>& a) {
        out_.insert(out_.end(), a.begin(), a.end());
    }

    // The length in front is only known after conversion: patched in afterwards.
    std::optional<std::size_t> text(const std::string& utf8) {
        // at marks the 2-byte length placeholder; its value is only overwritten when the text
        // fits.
        const std::size_t at = out_.size();
        u16(0);
        appendWindows1252(out_, utf8);
        // len counts only the converted bytes, so the limit applies after conversion: a UTF-8 "é"
        // of 2 bytes counts as 1.
        const std::size_t len = out_.size() - at - 2;
        // On a text that is too long, the placeholder and the converted bytes stay in out_.
        // encodeSetup then returns the error and drops the whole buffer.
        if (len > kMaxTextBytes) return len;
        out_[at] = static_cast<std::uint8_t>(len & 0xFF);
        out_[at + 1] = static_cast<std::uint8_t>(len >> 8);
        return std::nullopt;
    }

    // Moves the buffer out and leaves the Writer without its bytes, so each Writer yields one
    // result.
    Bytes take() { return std::move(out_); }

private:
    // Same order as u16: byte k holds bits 8k to 8k + 7.
    static void put32(std::uint8_t* b, std::uint32_t u) {
        for (int k = 0; k < 4; ++k) b[k] = static_cast<std::uint8_t>(u >> (8 * k));
    }
    Bytes out_;
};

// Says what to do: a comment is shortened in its box, but the Copy Board's text is only ever
// added to or cleared (typing in the board does not change what is saved).
Error textTooLong(const Field& f, std::size_t len) {
    // The Copy Board text is told apart by its field name alone; every other text passed here is a
    // panel comment with panel and entry set.
    const bool board = std::string(f.name) == "BoardText";
    std::string what = board ? std::string("The Copy Board text (BoardText)")
                             : "The comment " + std::to_string(f.entry) + " of panel " + std::to_string(f.panel) +
                                   " (" + f.describe() + ")";
    const char* advice = board ? " Copy what you want to keep out of the Copy Board (Open CopyBoard), empty it with "
                                 "Clear CopyBoard, then save again."
                               : " Shorten it and save again.";
    return Error{what + " is " + std::to_string(len) + " bytes long; a setup file holds at most 65535 bytes per text." +
                 advice};
}

// ---------------------------------------------------------------- reading

// Reads fields in order; after the first failure every read does nothing and the error stays.
class Reader {
public:
    // The span refers to the caller's bytes, which must outlive the Reader.
    explicit Reader(std::span<const std::uint8_t> data) : d_(data) {}

    const std::optional<Error>& error() const { return err_; }
    std::size_t pos() const { return pos_; }

    // Each single read goes through take(), which does nothing once an error is set, so v then
    // keeps its old value.
    void u8(std::uint8_t& v, const Field& f) {
        if (const std::uint8_t* p = take(1, f)) v = p[0];
    }
    void i16(std::int16_t& v, const Field& f) {
        if (const std::uint8_t* p = take(2, f)) v = static_cast<std::int16_t>(le16(p));
    }
    void i32(std::int32_t& v, const Field& f) {
        if (const std::uint8_t* p = take(4, f)) v = static_cast<std::int32_t>(le32(p));
    }
    void f32(float& v, const Field& f) {
        if (const std::uint8_t* p = take(4, f)) v = std::bit_cast<float>(le32(p));
    }
    // Whole arrays with one bounds check; entry by entry only to name the entry that is cut.
    template <std::size_t N>
    void i16s(std::array<std::int16_t, N>& a, Field f) {
        // d_.size() - pos_ cannot wrap: take() and the fast paths only advance pos_ over bytes
        // that are there.
        if (!err_ && d_.size() - pos_ >= 2 * N) {
            const std::uint8_t* p = d_.data() + pos_;
            for (std::size_t k = 0; k < N; ++k) a[k] = static_cast<std::int16_t>(le16(p + 2 * k));
            pos_ += 2 * N;
            return;
        }
        // Slow path, used only when the array is cut: with 5 bytes left, entries 0 and 1 are read,
        // entry 2 fails and the error names values[2]. The calls after that do nothing.
        for (f.entry = 0; f.entry < static_cast<int>(N); ++f.entry) i16(a[f.entry], f);
    }
    template <std::size_t N>
    void f32s(std::array<float, N>& a, Field f) {
        if (!err_ && d_.size() - pos_ >= 4 * N) {
            const std::uint8_t* p = d_.data() + pos_;
            for (std::size_t k = 0; k < N; ++k) a[k] = std::bit_cast<float>(le32(p + 4 * k));
            pos_ += 4 * N;
            return;
        }
        for (f.entry = 0; f.entry < static_cast<int>(N); ++f.entry) f32(a[f.entry], f);
    }
    template <std::size_t N>
    void bytes(std::array<std::uint8_t, N>& a, const Field& f) {
        if (const std::uint8_t* p = take(N, f)) std::memcpy(a.data(), p, N);
    }
    void text(std::string& s, const Field& f) {
        // The error offset is that of the length field, not of the text bytes.
        const std::size_t at = pos_;
        const std::uint8_t* p = take(2, f);
        if (!p) return;
        const std::size_t len = le16(p);
        const std::size_t left = d_.size() - pos_;
        // A length of 300 with 100 bytes after the length field fails here; pos_ stays just past
        // the length.
        if (len > left) {
            fail(at, "The text " + f.describe() + " at byte offset " + std::to_string(at) + " is " +
                         std::to_string(len) + " bytes long, but only " + std::to_string(left) +
                         " bytes follow: the file is cut short or is not a setup file.");
            return;
        }
        // Only as many bytes as the length gives are consumed; conversion to UTF-8 may make s
        // longer than len.
        s = windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(d_.data() + pos_), len));
        pos_ += len;
    }

    void fail(std::size_t at, std::string message) {
        // Only the first failure is kept, with its byte offset; later messages are dropped.
        if (!err_) err_ = Error{std::move(message), static_cast<std::int64_t>(at)};
    }

private:
    // Both return the unsigned value, and callers cast to the signed field type, so FF FF reads as
    // -1 in an int16_t.
    static std::uint32_t le16(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }
    static std::uint32_t le32(const std::uint8_t* p) {
        return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    }

    const std::uint8_t* take(std::size_t n, const Field& f) {
        if (err_) return nullptr;
        // On a cut field, the error gives the file's end and the field's own start, and pos_ is
        // not advanced.
        if (d_.size() - pos_ < n) {
            fail(pos_, "The file ends at byte offset " + std::to_string(d_.size()) + ", inside " + f.describe() +
                           " at byte offset " + std::to_string(pos_) +
                           ": the file is cut short or is not a setup file.");
            return nullptr;
        }
        const std::uint8_t* p = d_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::span<const std::uint8_t> d_;
    std::size_t pos_ = 0;
    std::optional<Error> err_;
};

void readPanel(Reader& r, PanelRecord& p, int panelIndex) {
    // The reads follow the order in which encodeSetup writes a panel; a change to one must be made
    // to the other, or every later field shifts.
    r.i16s(p.values, {"values", panelIndex});
    for (int k = 0; k < kPanelEntries; ++k) r.text(p.comments[k], {"comments", panelIndex, k});
    r.f32s(p.min_val, {"min_val", panelIndex});
    r.f32s(p.max_val, {"max_val", panelIndex});
    r.f32s(p.curve, {"curve", panelIndex});
    r.u8(p.chan, {"chan", panelIndex});
    r.bytes(p.ctlr, {"ctlr", panelIndex});
    r.u8(p.cc_offset, {"cc_offset", panelIndex});
    r.i16(p.is_open, {"is_open", panelIndex});
    r.u8(p.note_num, {"note_num", panelIndex});
    r.u8(p.note_chan, {"note_chan", panelIndex});
    r.u8(p.note_vel, {"note_vel", panelIndex});
    r.u8(p.note_on, {"note_on", panelIndex});
    r.i16(p.view64, {"view64", panelIndex});
    r.i16(p.win_state, {"win_state", panelIndex});
    r.i16(p.win_left, {"win_left", panelIndex});
    r.i16(p.win_top, {"win_top", panelIndex});
    r.i16(p.win_width, {"win_width", panelIndex});
    r.i16(p.win_height, {"win_height", panelIndex});
}

void readBoundsHeader(Reader& r) {
    // at is kept so that each mismatch is reported at its own field: dimensions at at, count at at
    // + 2, lower bound at at + 6.
    const std::size_t at = r.pos();
    std::int16_t dims = 0;
    std::int32_t count = 0, lower = 0;
    r.i16(dims, {"Panels bounds: number of dimensions"});
    r.i32(count, {"Panels bounds: number of entries"});
    r.i32(lower, {"Panels bounds: lower bound"});
    // A header cut short has already failed in the reads above, with its own message.
    if (r.error()) return;
    auto bad = [&](std::size_t offset, const std::string& what) {
        r.fail(offset, "The panel list header at byte offset " + std::to_string(offset) + " gives " + what +
                           "; a setup file has 1 dimension of 9 panels from 0: this is not a setup file.");
    };
    // Only the first mismatch is reported: a header with 2 dimensions and 5 panels names the
    // dimensions.
    if (dims != kBoundsDims) {
        bad(at, std::to_string(dims) + " dimensions");
    } else if (count != kBoundsCount) {
        bad(at + 2, std::to_string(count) + " panels");
    } else if (lower != kBoundsLower) {
        bad(at + 6, "a lower bound of " + std::to_string(lower));
    }
}

std::string systemError(int err) { return std::strerror(err); }

// ---------------------------------------------------------------- the trailer

bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        char32_t c = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        // The bytes left, counting the lead, must number at least more + 1.
        if (s.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            c = (c << 6) | (n & 0x3F);
        }
        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

void appendLe(Bytes& out, std::uint32_t v, int size) {
    for (int k = 0; k < size; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void appendTrailer(Bytes& out, const DeviceNames& names) {
    // A name too long for its 2-byte length is replaced by an empty one rather than cut.
    auto fits = [](const std::string& name) { return name.size() <= kMaxTextBytes ? name : std::string(); };
    const std::string output = fits(names.output), input = fits(names.input);
    // With neither name left, nothing follows the record, and the file holds the record alone.
    if (output.empty() && input.empty()) return;
    out.insert(out.end(), std::begin(kTrailerMarker), std::end(kTrailerMarker));
    appendLe(out, kTrailerVersion, 2);
    // The length covers both name blocks: an output name of 3 bytes and no input name give 2 + 3 +
    // 2 + 0 = 7, and a trailer of 14 + 7 = 21 bytes.
    appendLe(out, static_cast<std::uint32_t>(2 + output.size() + 2 + input.size()), 4);
    for (const std::string* name : {&output, &input}) {
        appendLe(out, static_cast<std::uint32_t>(name->size()), 2);
        out.insert(out.end(), name->begin(), name->end());
    }
}

std::uint32_t readLe(const std::uint8_t* p, int size) {
    std::uint32_t v = 0;
    for (int k = 0; k < size; ++k) v |= std::uint32_t{p[k]} << (8 * k);
    return v;
}

// The names of a tail that is exactly one trailer of version 1, else none.
DeviceNames readTrailer(std::span<const std::uint8_t> tail) {
    // Header layout: marker in bytes 0..7, version in 8..9, length in 10..13, names from 14.
    if (tail.size() < kTrailerHeaderSize) return {};
    if (!std::equal(std::begin(kTrailerMarker), std::end(kTrailerMarker), tail.begin(),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; }))
        return {};
    if (readLe(tail.data() + 8, 2) != kTrailerVersion) return {};
    const std::size_t length = readLe(tail.data() + 10, 4);
    // The length must cover every byte after the header, so extra bytes of any kind make the whole
    // trailer ignored.
    if (length != tail.size() - kTrailerHeaderSize) return {};
    std::span<const std::uint8_t> rest = tail.subspan(kTrailerHeaderSize);
    DeviceNames names;
    for (std::string* name : {&names.output, &names.input}) {
        if (rest.size() < 2) return {};
        const std::size_t n = readLe(rest.data(), 2);
        // rest.size() is at least 2 here, so the subtraction cannot wrap.
        if (rest.size() - 2 < n) return {};
        name->assign(reinterpret_cast<const char*>(rest.data() + 2), n);
        // A name that is not valid UTF-8 drops both names, not only itself.
        if (!isUtf8(*name)) return {};
        rest = rest.subspan(2 + n);
    }
    if (!rest.empty()) return {};
    return names;
}

}  // namespace

Result<Bytes> encodeSetup(const SetupRecord& rec, const DeviceNames& names) {
    std::size_t textBytes = rec.BoardText.size();
    for (const PanelRecord& p : rec.Panels) {
        for (const std::string& c : p.comments) textBytes += c.size();
    }
    Writer w(kEmptySetupFileSize + textBytes);  // 1252 never takes more bytes than UTF-8

    // The write order here is the file format. readPanel, decodeSetup and this function must stay
    // in step field by field.
    w.i16(rec.MidiInDev);
    w.i16(rec.MidiOutDev);
    w.i16(kBoundsDims);
    w.i32(kBoundsCount);
    w.i32(kBoundsLower);
    for (int panelIndex = 0; panelIndex < kPanelCount; ++panelIndex) {
        const PanelRecord& p = rec.Panels[panelIndex];
        w.i16s(p.values);
        for (int k = 0; k < kPanelEntries; ++k) {
            // The first text that is too long ends the encoding; the error names its panel and
            // entry, and no bytes are returned.
            if (auto len = w.text(p.comments[k])) return textTooLong({"comments", panelIndex, k}, *len);
        }
        w.f32s(p.min_val);
        w.f32s(p.max_val);
        w.f32s(p.curve);
        w.u8(p.chan);
        w.u8s(p.ctlr);
        w.u8(p.cc_offset);
        w.i16(p.is_open);
        w.u8(p.note_num);
        w.u8(p.note_chan);
        w.u8(p.note_vel);
        w.u8(p.note_on);
        w.i16(p.view64);
        w.i16(p.win_state);
        w.i16(p.win_left);
        w.i16(p.win_top);
        w.i16(p.win_width);
        w.i16(p.win_height);
    }
    // Each keyboard event becomes 4 bytes in the order msg_type, chan, data1, data2, and all
    // events are written as one block.
    std::array<std::uint8_t, 4 * kKeyboardEventCount> events;
    for (std::size_t k = 0; k < rec.KbdEvents.size(); ++k) {
        const KeyboardEvent& e = rec.KbdEvents[k];
        events[4 * k] = e.msg_type;
        events[4 * k + 1] = e.chan;
        events[4 * k + 2] = e.data1;
        events[4 * k + 3] = e.data2;
    }
    w.u8s(events);
    w.u8s(rec.KeyMap);
    w.i16(rec.KbdSetBase);
    if (auto len = w.text(rec.BoardText)) return textTooLong({"BoardText"}, *len);
    w.u8(rec.ShowPanels);
    w.u8(rec.UpdateOpt);
    w.i16(rec.ScrollAlways);
    Bytes out = w.take();
    // The trailer is added after the record is complete, so a reader that stops at the record's
    // end never sees it.
    appendTrailer(out, names);
    return out;
}

Result<SetupRecord> decodeSetup(std::span<const std::uint8_t> bytes, DeviceNames* names) {
    // Decoding fills a fresh record, so fields from a failed read never reach the caller.
    Result<SetupRecord> result{SetupRecord{}};
    SetupRecord& rec = result.value();
    Reader r(bytes);
    r.i16(rec.MidiInDev, {"MidiInDev"});
    r.i16(rec.MidiOutDev, {"MidiOutDev"});
    readBoundsHeader(r);
    // The loops stop at the first error; without the check, they would only make reads that do
    // nothing.
    for (int panelIndex = 0; panelIndex < kPanelCount && !r.error(); ++panelIndex)
        readPanel(r, rec.Panels[panelIndex], panelIndex);
    for (int k = 0; k < kKeyboardEventCount && !r.error(); ++k) {
        KeyboardEvent& e = rec.KbdEvents[k];
        r.u8(e.msg_type, {"KbdEvents", -1, k});
        r.u8(e.chan, {"KbdEvents", -1, k});
        r.u8(e.data1, {"KbdEvents", -1, k});
        r.u8(e.data2, {"KbdEvents", -1, k});
    }
    r.bytes(rec.KeyMap, {"KeyMap"});
    r.i16(rec.KbdSetBase, {"KbdSetBase"});
    r.text(rec.BoardText, {"BoardText"});
    r.u8(rec.ShowPanels, {"ShowPanels"});
    r.u8(rec.UpdateOpt, {"UpdateOpt"});
    r.i16(rec.ScrollAlways, {"ScrollAlways"});
    if (r.error()) return *r.error();
    // The names are set only on success, and only from the bytes after the record's last field.
    if (names) *names = readTrailer(bytes.subspan(r.pos()));
    return result;
}

Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    namespace fs = std::filesystem;
    auto failed = [&](const std::string& why) {
        return Error{"Cannot save \"" + path + "\": " + why + ". An existing file of that name is unchanged."};
    };
    if (path.empty()) return failed("no file name given");

    // Saving through a link writes the file it names, and keeps the link; a dangling link
    // gets its target created. Each link is read in turn, relative ones from their own folder.
    fs::path target(path);
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(target, ec)) break;
        // A loop of links would otherwise never end, so it is refused after 40 hops.
        if (hops == 40) return failed("it is a chain of more than 40 symbolic links");
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return failed(ec.message());
        // A relative link is resolved against the folder of the link itself: a link a/b to "c"
        // leads to a/c.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    // A path ending in a separator, such as "dir/", has no file name.
    if (!target.has_filename()) return failed("the name is a folder");

    struct stat old {};
    // A failing stat is taken as "no file yet", as at the end of a dangling link.
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return failed("it is a folder");
    if (exists && !S_ISREG(old.st_mode)) return failed("it is not a regular file (a device, pipe or socket)");

    // The temporary file is made in the target's own folder, so the rename never crosses file
    // systems and replaces the file in one step.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Saving x.stp from process 123 tries ".x.stp.tmp123-" followed by a random number below
        // 1000000.
        tmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                     std::to_string(rd() % 1000000));
        // O_EXCL never opens an existing file. A name in use gives EEXIST, and another random name
        // is tried, up to 100 times; any other error ends the save.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return failed(systemError(errno));
    }
    if (fd < 0) return failed("no temporary file could be made in its folder");

    // Closes and removes the temporary file, leaving the target as it was.
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return failed(systemError(err));
    };
    // Without this, the new file would get 0666 less the umask; a failure here is ignored and the
    // save goes on.
    if (exists) (void)::fchmod(fd, old.st_mode & 07777);  // keep the old file's permissions
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may write less than asked; the loop goes on from done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        // A write that makes no progress would loop forever, so it is reported as a full disk.
        if (n == 0) return abandon(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    // The data reaches the disk before the rename, so after a crash the name holds either the old
    // content or the complete new content.
    if (::fsync(fd) != 0) return abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed(systemError(err));
    }
    // rename replaces the target in one step; on failure, the temporary file is removed and the
    // old file stays.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed(systemError(err));
    }
    // The new name must reach the disk too; a failure here no longer loses any data.
    if (const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return Status::success();
}

Status writeSetupFile(const std::string& path, const SetupRecord& rec, const DeviceNames& names) {
    // An encoding failure returns before any file is opened, so nothing on disk changes.
    Result<Bytes> bytes = encodeSetup(rec, names);
    if (!bytes) return Error{"Cannot save \"" + path + "\": " + bytes.message()};
    return writeFileAtomically(path, bytes.value());
}

Result<SetupRecord> readSetupFile(const std::string& path, DeviceNames* names) {
    auto failed = [&](const std::string& why) { return Error{"Cannot open \"" + path + "\": " + why}; };
    // Non-blocking, so that opening a FIFO or a device returns at once; its type is then
    // checked before anything is read, and only regular files are.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return failed("the file does not exist. Check the name and the folder.");
        return failed(systemError(errno) + ". Check that it is a file you may read.");
    }
    struct stat st {};
    // If fstat fails, st stays zeroed and the "not a regular file" message is given.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        if (folder) return failed("it is a folder, not a setup file.");
        return failed("it is not a regular file (a pipe, device or socket), so it cannot be a setup file.");
    }
    // Regular files never block; reads go back to normal blocking mode.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Nothing beyond the longest possible record and trailer is ever read.
    constexpr std::size_t kMostRead = kMaxSetupFileSize + kMaxTrailerSize;
    Bytes data;
    // A size of zero or below is treated as unknown.
    const auto size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
    // For a known size, the buffer is that size capped at kMostRead, and the loop stops when it is
    // full.
    data.resize(std::min(size, kMostRead));
    std::size_t done = 0;
    for (;;) {
        if (done == data.size()) {
            // With a known size, a full buffer ends the loop; a file that grew since fstat is read
            // only up to its old size.
            if (done >= kMostRead || size != 0) break;
            // A 100000-byte file of unknown size is read into 65536 bytes, then into 131072, until
            // read returns 0. An empty file ends at once with 0 bytes.
            data.resize(std::min(kMostRead, done + 65536));  // size unknown (/proc and the like)
        }
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return failed(systemError(err) + ". Check that it is a file you may read.");
        }
        // A file that shrank since fstat also ends here, and data is then cut to what was read.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(done);

    // An empty file decodes to the error that the file ends at byte offset 0 inside MidiInDev.
    Result<SetupRecord> rec = decodeSetup(data, names);
    // The decode error's byte offset is carried into the rewrapped error.
    if (!rec) return Error{"Cannot read \"" + path + "\": " + rec.message(), rec.error().offset};
    return rec;
}

}  // namespace zelk
