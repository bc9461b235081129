// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end tests of the real program: ZELK runs on a private X display and sends to a
// MIDI receiver on a private JACK server; the test is the user, through xdotool. Places are
// the panels' designed twip positions, written out here (15 twips to a pixel), within the
// windows that the setup file places and sizes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "e2e/E2eRig.h"
#include "model/SetupDefaults.h"
#include "model/SetupFile.h"
#include "support/JackServer.h"

#ifndef ZELK_BINARY
#error "ZELK_BINARY names the program under test"
#endif

namespace zelk::e2e {
namespace {

using test::MidiBytes;
using namespace std::chrono_literals;

// Twips to screen pixels: 15 twips make one pixel.
constexpr int px(int twips) { return twips / 15; }

// Where the sliders the tests use stand in their panel's client area, in twips, at the size
// the default setup gives the window (7-bit panels 8220 twips high, 14-bit panels 8025) with
// the tool strip shown: every slider is 255 twips wide, its bar begins 180 twips below the
// strip's 1230, and a 7-bit panel's two rows of 64 share the height below it.
struct SliderTwips {
    int left, top, height;
};
constexpr int kSliderWidthTwips = 255;
constexpr int k7BitWindowHeight = 8220, k14BitWindowHeight = 8025;
constexpr SliderTwips k7BitSlider3{930, 1410, 3075};
constexpr SliderTwips k7BitSlider5{1530, 1410, 3075};
constexpr SliderTwips k7BitSlider10{3150, 1410, 3075};
constexpr SliderTwips k14BitSlider0{60, 1410, 6135};
constexpr SliderTwips k14BitSlider7{2160, 1410, 6135};

// Where the tests put the panels they open (twips): side by side below the main window.
struct Place {
    int left, top;
};
constexpr Place kPanelPlace[kPanelCount] = {{0, 3450},     {0, 3450},  {0, 3450},  {0, 3450},     {10500, 3450},
                                            {10500, 3450}, {0, 12000}, {0, 12000}, {10500, 12000}};

std::string hex(const std::vector<MidiBytes>& msgs) {
    std::string s;
    char b[4];
    for (const auto& m : msgs) {
        for (unsigned char c : m) {
            std::snprintf(b, sizeof b, "%02X", c);
            s += b;
            s += ' ';
        }
        s += "| ";
    }
    return s;
}

MidiBytes cc(int chan, int ctlr, int value) {
    return {static_cast<unsigned char>(0xB0 + chan), static_cast<unsigned char>(ctlr),
            static_cast<unsigned char>(value)};
}

// The part of a vertical scroll bar of this size and range that a style draws for `sub`.
QRect scrollBarPart(QSize size, int maximum, int barValue, QStyle::SubControl sub) {
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, maximum);
    bar.setPageStep(16);
    bar.setSingleStep(1);
    bar.setValue(barValue);
    bar.resize(size);
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = 0;
    opt.maximum = maximum;
    opt.sliderPosition = barValue;
    opt.sliderValue = barValue;
    opt.singleStep = 1;
    opt.pageStep = 16;
    opt.upsideDown = false;
    opt.subControls = QStyle::SC_All;
    opt.rect = QRect(QPoint(0, 0), size);
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &opt, sub, &bar);
}

class E2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        std::string error;
        ASSERT_TRUE(xvfb_.start(path("xvfb.log"), &error)) << error;
        desk_ = std::make_unique<Desktop>(xvfb_.display());
        // Other test programs on the machine may hold all of JACK's server slots for a moment.
        for (int attempt = 0; attempt < 10; ++attempt) {
            jack_ = std::make_unique<test::JackServer>();
            if (jack_->start(&error)) break;
            std::this_thread::sleep_for(1s);
        }
        ASSERT_TRUE(jack_->running()) << error;
        receiver_ = std::make_unique<test::JackReceiver>("e2e-synth", "in");
        ::mkdir(path("run").c_str(), 0700);
    }

    void TearDown() override {
        zelk_.stop();
        if (HasFailure()) {
            std::string shot = path("failure.png");
            desk_->screenshot(shot);
            ADD_FAILURE() << "screen at the failure: " << shot << " (kept: " << keep() << ")";
        }
        receiver_.reset();
        jack_->stop();
        xvfb_.stop();
    }

    // Keeps the temporary folder (screenshots, logs) of a failed test.
    std::string keep() {
        dir_.setAutoRemove(false);
        return dir_.path().toStdString();
    }

    std::string path(const std::string& name) const {
        return QDir(dir_.path()).filePath(QString::fromStdString(name)).toStdString();
    }

    // The saved defaults sending to the receiver (device 1; 0 is our own "ZELK Out"), with
    // `open` panels open at the test's places.
    static SetupRecord setup(std::initializer_list<int> open) {
        SetupRecord r = defaultSavedSetup();
        r.MidiOutDev = 1;
        for (int i : open) {
            PanelRecord& p = r.Panels[static_cast<std::size_t>(i)];
            p.is_open = kTrue;
            p.win_left = static_cast<std::int16_t>(kPanelPlace[i].left);
            p.win_top = static_cast<std::int16_t>(kPanelPlace[i].top);
        }
        return r;
    }

    std::string write(const std::string& name, const SetupRecord& rec) {
        const std::string p = path(name);
        const Status s = writeSetupFile(p, rec);
        EXPECT_TRUE(s) << s.message();
        return p;
    }

    void startZelk(const std::string& setupPath) {
        const std::map<std::string, std::string> env = {
            {"DISPLAY", xvfb_.display()},     {"QT_QPA_PLATFORM", "xcb"},
            {"ZELK_MIDI_API", "jack"},        {"HOME", dir_.path().toStdString()},
            {"XDG_RUNTIME_DIR", path("run")}, {"JACK_DEFAULT_SERVER", jack_->name()},
            {"JACK_NO_START_SERVER", "1"}};
        ASSERT_TRUE(zelk_.start({ZELK_BINARY, setupPath}, env, path("zelk.log"))) << "cannot start " ZELK_BINARY;
    }

    // The window of this caption once it is shown.
    WindowGeometry window(const std::string& caption) {
        auto g = desk_->waitWindow(caption);
        if (!g) {
            ADD_FAILURE() << "no window \"" << caption << "\"";
            return {};
        }
        return *g;
    }

    // Everything received once nothing more arrives for a while.
    std::vector<MidiBytes> quiet(std::chrono::milliseconds calm = 400ms) {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        auto last = receiver_->received();
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            auto now = receiver_->received();
            if (now.size() != last.size()) {
                last = std::move(now);
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >= calm) {
                break;
            }
        }
        return last;
    }

    // Waits for `count` messages (and a little longer for strays) and clears the receiver.
    std::vector<MidiBytes> take(std::size_t count) {
        receiver_->waitFor(count, 10s);
        auto got = quiet(300ms);
        receiver_->clear();
        return got;
    }

    void settle() {
        quiet();
        receiver_->clear();
    }

    // Where a slider's bar lies on the screen, in window g, and its size. The window must have
    // the height the places are designed for.
    struct SliderSpot {
        int x, y;  // top-left on screen
        QSize size;
    };
    static SliderSpot slider(const WindowGeometry& g, const SliderTwips& t) {
        return {g.x + px(t.left), g.y + px(t.top), QSize(px(kSliderWidthTwips), px(t.height))};
    }

    // Clicks the up arrow of a slider (one step towards the top end).
    void clickUpArrow(const WindowGeometry& g, const SliderTwips& t, int maximum) {
        const SliderSpot s = slider(g, t);
        const QRect arrow = scrollBarPart(s.size, maximum, 0, QStyle::SC_ScrollBarSubLine);
        desk_->click(s.x + arrow.center().x(), s.y + arrow.center().y());
    }

    // Clicks a button of a tool strip, given its twip rectangle in the window.
    void clickTwips(const WindowGeometry& g, int left, int top, int width, int height) {
        desk_->click(g.x + px(left + width / 2), g.y + px(top + height / 2));
    }

    QTemporaryDir dir_;
    Xvfb xvfb_;
    std::unique_ptr<Desktop> desk_;
    std::unique_ptr<test::JackServer> jack_;
    std::unique_ptr<test::JackReceiver> receiver_;
    Child zelk_;
};

const std::string k7bit1 = "e2e - 7bit Sliders  1";
const std::string k14bit1 = "e2e - 14bit Sliders  1";

TEST_F(E2e, SliderArrowClickAndThumbDragOnA7BitPanel) {
    SetupRecord r = setup({0});
    PanelRecord& p = r.Panels[0];
    p.chan = 2;
    p.values[5] = 64;
    p.values[10] = 0;
    p.ctlr[10] = 70;
    p.cc_offset = 3;
    startZelk(write("e2e.stp", r));
    const WindowGeometry g = window(k7bit1);
    ASSERT_NE(g.id, 0);
    ASSERT_EQ(g.height, px(k7BitWindowHeight));
    // Filling the panel sent slider 5's position: the device is the receiver.
    const auto start = quiet();
    EXPECT_NE(std::find(start.begin(), start.end(), cc(2, 5 + 3, 64)), start.end()) << hex(start);
    receiver_->clear();

    clickUpArrow(g, k7BitSlider5, 127);
    EXPECT_EQ(take(1), std::vector<MidiBytes>{cc(2, 8, 65)});

    // Thumb drag of slider 10 from the bottom end 90 pixels upwards. However many of the moves
    // the program sees, the positions it sends while the thumb is held rise, the last one is
    // where the thumb was let go, and the release sends that once more.
    const SliderSpot s = slider(g, k7BitSlider10);
    const QRect thumb = scrollBarPart(s.size, 127, 127, QStyle::SC_ScrollBarSlider);
    const QRect groove = scrollBarPart(s.size, 127, 127, QStyle::SC_ScrollBarGroove);
    const int span = groove.height() - thumb.height();  // the thumb's travel, in pixels
    ASSERT_GT(span, 90);
    // The bar's own value runs downwards; the position is its mirror.
    const int released = 127 - QStyle::sliderValueFromPosition(0, 127, span - 90, span);
    const int x = s.x + thumb.center().x();
    int y = s.y + thumb.center().y();
    desk_->press(x, y);
    for (int step = 0; step < 6; ++step) {
        y -= 15;
        desk_->moveTo(x, y);
    }
    desk_->release();
    const auto drag = take(2);
    ASSERT_GE(drag.size(), 2u) << "at least one position while held, and the release: " << hex(drag);
    int last = 0;
    for (std::size_t i = 0; i + 1 < drag.size(); ++i) {
        EXPECT_EQ(drag[i][0], 0xB2) << hex(drag);
        EXPECT_EQ(drag[i][1], 73) << hex(drag);
        EXPECT_GT(drag[i][2], last) << "positions rise: " << hex(drag);
        last = drag[i][2];
    }
    EXPECT_EQ(last, released) << hex(drag);
    EXPECT_EQ(drag.back(), cc(2, 73, released)) << "the release repeats the final position: " << hex(drag);
}

TEST_F(E2e, FourteenBitStepsAcrossAnMsbBoundary) {
    SetupRecord r = setup({4});
    r.Panels[4].values[0] = 8190;
    startZelk(write("e2e.stp", r));
    const WindowGeometry g = window(k14bit1);
    ASSERT_NE(g.id, 0);
    ASSERT_EQ(g.height, px(k14BitWindowHeight));
    settle();

    clickUpArrow(g, k14BitSlider0, 16383);  // 8191: the first movement sends its msb
    EXPECT_EQ(take(2), (std::vector<MidiBytes>{cc(0, 0, 63), cc(0, 32, 127)}));
    clickUpArrow(g, k14BitSlider0, 16383);  // 8192: a new msb
    EXPECT_EQ(take(2), (std::vector<MidiBytes>{cc(0, 0, 64), cc(0, 32, 0)}));
    clickUpArrow(g, k14BitSlider0, 16383);  // 8193: the msb is not repeated
    EXPECT_EQ(take(1), (std::vector<MidiBytes>{cc(0, 32, 1)}));
}

TEST_F(E2e, PressDragReleaseInAnXyPad) {
    SetupRecord r = setup({6});
    PanelRecord& p = r.Panels[6];
    p.chan = 3;
    p.ctlr[0] = 20;
    p.ctlr[8] = 21;
    startZelk(write("e2e.stp", r));
    const WindowGeometry g = window("e2e - XYin  1");
    ASSERT_NE(g.id, 0);
    settle();

    // Pad 0's interior starts 2 pixels inside its 1965-twip square at (360, 1260); an interior
    // pixel p is the value p * 128 / 127, rounded. However many of the moves the program sees,
    // the first one sends X (and Y), and the release sends both axes where it was let go.
    const int ix = g.x + px(360) + 2, iy = g.y + px(1260) + 2;
    desk_->press(ix + 40, iy + 40);
    for (int step = 1; step <= 6; ++step) desk_->moveTo(ix + 40 + 10 * step, iy + 40 - 3 * step);
    desk_->moveTo(ix + 100, iy + 20);
    desk_->release();
    const auto got = take(3);
    ASSERT_GE(got.size(), 3u) << "at least one move, and the release: " << hex(got);
    for (const auto& m : got) {
        EXPECT_EQ(m[0], 0xB3) << hex(got);
        EXPECT_TRUE(m[1] == 20 || m[1] == 21) << hex(got);
    }
    // The release sends both axes: X 101, Y 20.
    EXPECT_EQ(got[got.size() - 2], cc(3, 20, 101)) << hex(got);
    EXPECT_EQ(got.back(), cc(3, 21, 20)) << hex(got);
    // The drag itself sent X rising.
    EXPECT_EQ(got.front()[1], 20) << hex(got);
}

// Z is slot 1 of the first set: note 25, velocity 64. Held shorter than the X server's
// auto-repeat delay (660 ms), and held long enough for several auto-repeats.
class E2eHeldKey : public E2e, public ::testing::WithParamInterface<int> {};

TEST_P(E2eHeldKey, PcKeyHeldAndReleasedSendsOneNoteOnAndOneNoteOff) {
    startZelk(write("e2e.stp", setup({0})));
    const WindowGeometry g = window(k7bit1);
    ASSERT_NE(g.id, 0);
    settle();
    desk_->focus(g.id);
    desk_->keyDown("z");
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    desk_->keyUp("z");
    const auto got = take(2);
    EXPECT_EQ(got, (std::vector<MidiBytes>{{0x90, 25, 64}, {0x80, 25, 64}})) << hex(got);
}

INSTANTIATE_TEST_SUITE_P(HoldMs, E2eHeldKey, ::testing::Values(300, 1500));

TEST_F(E2e, AltIsTheSustainPedal) {
    startZelk(write("e2e.stp", setup({0})));
    const WindowGeometry g = window(k7bit1);
    ASSERT_NE(g.id, 0);
    settle();
    desk_->focus(g.id);
    std::vector<MidiBytes> down, up;
    for (int c = 0; c < 16; ++c) {
        down.push_back(cc(c, 64, 127));
        up.push_back(cc(c, 64, 0));
    }
    desk_->keyDown("Alt_L");
    EXPECT_EQ(take(16), down);
    desk_->keyUp("Alt_L");
    EXPECT_EQ(take(16), up);
}

TEST_F(E2e, SaveSetupThroughTheFileDialogAndStartAgainWithIt) {
    SetupRecord r = setup({0, 4, 6});
    r.Panels[0].values[3] = 30;
    r.Panels[4].values[7] = 5000;
    startZelk(write("e2e.stp", r));
    WindowGeometry p0 = window(k7bit1), p4 = window(k14bit1), p6 = window("e2e - XYin  1"), main = window("e2e - ZELK");
    ASSERT_TRUE(p0.id && p4.id && p6.id && main.id);
    settle();
    // A look at the whole screen, kept beside the test's other files.
    EXPECT_TRUE(desk_->screenshot(path("running.png")));

    ASSERT_EQ(p0.height, px(k7BitWindowHeight));
    ASSERT_EQ(p4.height, px(k14BitWindowHeight));
    // Change what the file says: slider 3 one step up, 14-bit slider 7 one step up, a click
    // in pad 2 (its square at 5160, 1260) at the interior pixel (63, 31): X 63, Y 31.
    clickUpArrow(p0, k7BitSlider3, 127);
    clickUpArrow(p4, k14BitSlider7, 16383);
    desk_->click(p6.x + px(5160) + 2 + 63, p6.y + px(1260) + 2 + 31);
    take(5);

    const std::string saved = path("saved.stp");
    desk_->focus(main.id);
    desk_->key("ctrl+s");
    const WindowGeometry dialog = window("Save Setup");
    ASSERT_NE(dialog.id, 0);
    desk_->focus(dialog.id);
    desk_->key("ctrl+a");
    desk_->type(saved);
    desk_->key("Return");
    ASSERT_TRUE(desk_->waitGone("Save Setup"));
    ASSERT_NE(window("saved - ZELK").id, 0) << "the captions follow the saved file";
    // The Return that closed the dialog goes up in a panel, which passes it to the keyboard.
    settle();

    // "Send Current CCs" of the three panels, before and after a fresh start.
    auto sendCurrent = [&](const WindowGeometry& a, const WindowGeometry& b, const WindowGeometry& c) {
        clickTwips(a, 4260, 300, 1455, 285);
        auto all = take(64);
        clickTwips(b, 4290, 330, 1455, 285);
        auto more = take(64);
        all.insert(all.end(), more.begin(), more.end());
        clickTwips(c, 2730, 300, 1575, 285);
        more = take(16);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const auto before = sendCurrent(p0, p4, p6);
    ASSERT_EQ(before.size(), 144u) << hex(before);
    EXPECT_EQ(before[3], cc(0, 3, 31));
    // 5001 is msb 39, lsb 9; pad 2's axes are controllers 4 and 5.
    EXPECT_EQ(before[64 + 14], cc(0, 7, 39));
    EXPECT_EQ(before[64 + 15], cc(0, 39, 9));
    EXPECT_EQ(before[128 + 4], cc(0, 4, 63)) << hex(before);
    EXPECT_EQ(before[128 + 5], cc(0, 5, 31)) << hex(before);

    const WindowGeometry mainAfter = window("saved - ZELK");
    desk_->closeWindow(mainAfter.id);
    EXPECT_EQ(zelk_.wait(15s), std::optional<int>(0));
    settle();

    startZelk(saved);
    const WindowGeometry q0 = window("saved - 7bit Sliders  1"), q4 = window("saved - 14bit Sliders  1"),
                         q6 = window("saved - XYin  1");
    ASSERT_TRUE(q0.id && q4.id && q6.id);
    ASSERT_NE(window("saved - ZELK").id, 0);
    for (const char* other :
         {"saved - 7bit Sliders  2", "saved - 14bit Sliders  2", "saved - XYin  2", "saved - Keyboard"})
        EXPECT_TRUE(desk_->windows(other).empty()) << other << " was not open when saving";
    // Each window comes back where it was, at its size.
    for (const auto& [a, b] : {std::pair{p0, q0}, std::pair{p4, q4}, std::pair{p6, q6}})
        EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height), std::tie(b.x, b.y, b.width, b.height));
    settle();
    EXPECT_EQ(sendCurrent(q0, q4, q6), before);
}

TEST_F(E2e, ClosingTheMainWindowResetsTheDeviceAndEnds) {
    startZelk(write("e2e.stp", setup({0})));
    const WindowGeometry main = window("e2e - ZELK");
    ASSERT_NE(main.id, 0);
    settle();
    ASSERT_TRUE(desk_->closeWindow(main.id));
    EXPECT_EQ(zelk_.wait(15s), std::optional<int>(0));
    const auto got = take(32);
    std::set<MidiBytes> expected;
    for (int c = 0; c < 16; ++c) {
        expected.insert(cc(c, 64, 0));
        expected.insert(cc(c, 123, 0));
    }
    EXPECT_EQ(std::set<MidiBytes>(got.begin(), got.end()), expected) << hex(got);
    EXPECT_EQ(got.size(), 32u) << hex(got);
}

}  // namespace
}  // namespace zelk::e2e
