// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Setup-file fixtures under tests/data/setup and a scratch folder for file tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "model/SetupFile.h"

namespace zelk::test {

inline std::filesystem::path setupFixture(const std::string& name) {
    const char* dir = std::getenv("ZELK_TEST_DATA");
    return std::filesystem::path(dir ? dir : "tests/data") / "setup" / name;
}

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A stored fixture; a missing one fails the test (gtest reports the exception).
inline Bytes fixtureBytes(const std::string& name) {
    const std::filesystem::path path = setupFixture(name);
    if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("missing fixture " + path.string());
    return readBytes(path);
}

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh empty folder, removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zelk-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace zelk::test

#include <bit>
#include <cmath>
#include <random>

#include "model/TextCodec.h"

namespace zelk::test {

// A record with every field random; floats never NaN (NaN != NaN), texts only of characters
// that have a Windows-1252 form, so that a round trip through the file is exact.
inline SetupRecord randomSetup(std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto u8 = [&] { return static_cast<std::uint8_t>(rng()); };
    auto i16 = [&] { return static_cast<std::int16_t>(rng()); };
    auto f32 = [&] {
        for (;;) {
            const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
            if (!std::isnan(f)) return f;
        }
    };
    auto text = [&](std::size_t maxLen) {
        std::string bytes(rng() % (maxLen + 1), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        return windows1252ToUtf8(bytes);
    };
    SetupRecord r;
    r.MidiInDev = i16();
    r.MidiOutDev = i16();
    for (PanelRecord& p : r.Panels) {
        for (auto& v : p.values) v = i16();
        for (auto& c : p.comments) c = rng() % 3 == 0 ? text(40) : std::string();
        for (auto& v : p.min_val) v = f32();
        for (auto& v : p.max_val) v = f32();
        for (auto& v : p.curve) v = f32();
        p.chan = u8();
        for (auto& v : p.ctlr) v = u8();
        p.cc_offset = u8();
        p.is_open = i16();
        p.note_num = u8();
        p.note_chan = u8();
        p.note_vel = u8();
        p.note_on = u8();
        p.view64 = i16();
        p.win_state = i16();
        p.win_left = i16();
        p.win_top = i16();
        p.win_width = i16();
        p.win_height = i16();
    }
    for (KeyboardEvent& e : r.KbdEvents) e = {u8(), u8(), u8(), u8()};
    for (auto& k : r.KeyMap) k = u8();
    r.KbdSetBase = i16();
    r.BoardText = text(3000);
    r.ShowPanels = u8();
    r.UpdateOpt = u8();
    r.ScrollAlways = i16();
    return r;
}

}  // namespace zelk::test
