// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: ten thousand random gestures, from a fixed seed, over the real main window and all
// nine panels (offscreen, recording MIDI service). PC keys go down and up wherever the focus
// is, and the focus moves while they are held: also to places that keep their keys (14-bit
// sliders, XY pads and boxes, the Copy Board, the main window). After every gesture the
// messages it sent are checked and dropped; every few hundred the record must survive encode
// and decode.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "model/SetupDefaults.h"
#include "model/SetupFile.h"
#include "panels/keyboard/KeyButton.h"
#include "panels/keyboard/KeyboardPanel.h"
#include "panels/sliders/SliderPanel.h"
#include "panels/xy/XyPad.h"
#include "panels/xy/XyPanel.h"
#include "shell/MainWindow.h"
#include "shell/SetupCommands.h"
#include "support/FakeEnv.h"

namespace zelk::test {
namespace {

constexpr int kGestures = 10000;
constexpr int kWarmUp = 1000;
constexpr unsigned kSeed = 20261213;

// PC keys that the default key map binds, and the two modifiers that play too.
const std::vector<Qt::Key> kPlayKeys = {
    Qt::Key_Z, Qt::Key_S, Qt::Key_X, Qt::Key_D, Qt::Key_C, Qt::Key_V, Qt::Key_G,       Qt::Key_B,  Qt::Key_H,
    Qt::Key_N, Qt::Key_J, Qt::Key_M, Qt::Key_Q, Qt::Key_2, Qt::Key_W, Qt::Key_3,       Qt::Key_E,  Qt::Key_R,
    Qt::Key_5, Qt::Key_T, Qt::Key_6, Qt::Key_Y, Qt::Key_7, Qt::Key_U, Qt::Key_Control, Qt::Key_Alt};

std::size_t heapInUse() { return mallinfo2().uordblks; }

// Between the panels and the keyboard: notes which key-ups the panels pass on.
class KeyUpSpy : public PcKeySink {
public:
    PcKeySink* keyboard = nullptr;
    std::vector<int> ups;
    void pcKeyDown(int keyCode, int shift) override { keyboard->pcKeyDown(keyCode, shift); }
    void pcKeyUp(int keyCode, int shift) override {
        ups.push_back(keyCode);
        keyboard->pcKeyUp(keyCode, shift);
    }
};

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        SetupRecord r = defaultSavedSetup();
        for (auto& p : r.Panels) p.is_open = kTrue;
        const std::string path = dir_.filePath(QStringLiteral("soak.stp")).toStdString();
        ASSERT_TRUE(writeSetupFile(path, r));
        main_ = std::make_unique<MainWindow>(state_, port_, prompts_);
        main_->showAbout = [](QWidget*) {};
        main_->quitApp = [] {};
        main_->startUp(path);
        main_->show();
        for (int i = 0; i < kPanelCount; ++i) ASSERT_TRUE(main_->panelWindow(i).widget()->isVisible()) << i;
        for (int i = 0; i < 6; ++i) sliders_.push_back(dynamic_cast<SliderPanel*>(main_->panelWindow(i).widget()));
        for (int i = 6; i < 8; ++i) pads_.push_back(dynamic_cast<XyPanel*>(main_->panelWindow(i).widget()));
        keyboard_ = dynamic_cast<KeyboardPanel*>(main_->panelWindow(8).widget());
        for (auto* s : sliders_) ASSERT_NE(s, nullptr);
        for (auto* p : pads_) ASSERT_NE(p, nullptr);
        ASSERT_NE(keyboard_, nullptr);
        spy_.keyboard = main_->panelEnv().keys;
        main_->panelEnv().keys = &spy_;
        QApplication::processEvents();
        midi_.clear();
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    QWidget* panel(int i) { return main_->panelWindow(i).widget(); }

    // Checks and drops what the last gesture sent. Note-ons and note-offs are paired whichever
    // gesture they come in: the keyboard lets a key-up act a moment later, and the auto note
    // pairs up within its gesture.
    void check(const char* gesture) {
        std::ostringstream line;
        line << gesture << ":";
        for (const auto& m : midi_.messages()) line << ' ' << m[0] << '/' << m[1] << '/' << m[2];
        history_.push_back(line.str() + detail_);
        detail_.clear();
        if (history_.size() > 16) history_.pop_front();
        for (const auto& m : midi_.messages()) {
            ASSERT_GE(m[0], 128) << gesture;
            ASSERT_LE(m[1], 127) << gesture << " status " << m[0];
            ASSERT_LE(m[2], 127) << gesture << " status " << m[0];
            const int type = m[0] & 0xF0;
            const std::pair<int, int> note{m[0] & 0x0F, m[1]};
            if (type == 0x90) {
                ++sounding_[note];
                ++noteOns_;
                if (pressed_ != Qt::Key_unknown) playing_.insert(pressed_);
            } else if (type == 0x80) {
                if (unplayedUps_[note] > 0) {  // see unplayedUps_
                    --unplayedUps_[note];
                    continue;
                }
                ASSERT_GT(sounding_[note], 0) << gesture << ": a second note-off for channel " << note.first + 1
                                              << " note " << note.second << "; last gestures:\n"
                                              << history();
                --sounding_[note];
            }
        }
        pressed_ = Qt::Key_unknown;
        if (keyUpsActed_) unplayedUps_.clear();  // what such key-ups could send has been sent
        keyUpsActed_ = false;
        sent_ += midi_.messages().size();
        midi_.clear();
    }

    // The note-off that the keyboard's key-up of `key` sends when its key-down played nothing
    // (the key-down went to a place that keeps its keys): the key's event of the moment, with
    // the offsets of the moment, when that is a note-on. The key-up acts once the program is back
    // at its queue, or earlier at the next key event.
    void allowUnplayedUp(Qt::Key key) {
        const int code = static_cast<int>(key);  // letters and digits: the virtual-key code
        if (code > 255) return;
        const SetupRecord& r = state_.setup;
        const int slot = r.KeyMap[static_cast<std::size_t>(code)];
        if (slot == kNoKey) return;
        const int index = slot + r.KbdSetBase;
        if (index < 0 || index >= kKeyboardEventCount) return;
        const KeyboardEvent& e = r.KbdEvents[static_cast<std::size_t>(index)];
        if (e.msg_type != 144) return;
        ++unplayedUps_[{e.chan, std::clamp(e.data1 + keyboard_->data1Offset(), 0, 127)}];
    }

    // Sends the key event to the focus and tells where it went.
    QWidget* sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false) {
        Qt::KeyboardModifiers mods;
        for (Qt::Key k : held_) {
            if (k == Qt::Key_Control) mods |= Qt::ControlModifier;
            if (k == Qt::Key_Alt) mods |= Qt::AltModifier;
        }
        // A modifier's own press carries its modifier, its release no longer does.
        const Qt::KeyboardModifier own = key == Qt::Key_Control ? Qt::ControlModifier
                                         : key == Qt::Key_Alt   ? Qt::AltModifier
                                                                : Qt::NoModifier;
        if (type == QEvent::KeyPress)
            mods |= own;
        else
            mods &= ~Qt::KeyboardModifiers(own);
        const QString text = key >= Qt::Key_0 && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) target = panel(pick(kPanelCount));
        detail_ = std::string(" [") + (type == QEvent::KeyPress ? "down " : "up ") + std::to_string(key) +
                  (autoRepeat ? " repeat" : "") + " to " + target->objectName().toStdString() + " in " +
                  target->window()->windowTitle().toStdString() + "]";
        QKeyEvent e(type, key, mods, text, autoRepeat);
        QApplication::sendEvent(target, &e);
        return target;
    }

    // A key pressed with Ctrl or Alt while the main window has the focus is one of its menus'
    // accelerators (Ctrl+M opens the modal device dialog): such presses are left out.
    bool isMenuKey(Qt::Key key) const {
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        const bool modified = held_.count(Qt::Key_Control) || held_.count(Qt::Key_Alt);
        return at && at->window() == main_.get() && modified && key != Qt::Key_Control && key != Qt::Key_Alt;
    }

    // Presses, releases and auto-repeats of a few keys at a time.
    void keyGesture() {
        const int what = pick(10);
        if (held_.empty() || (what < 3 && held_.size() < 4)) {  // press a key not yet down
            const Qt::Key key = kPlayKeys[static_cast<std::size_t>(pick(static_cast<int>(kPlayKeys.size())))];
            if (held_.count(key) || isMenuKey(key)) return;
            // A key pressed again right behind its own key-up with the same time stamp is the
            // keyboard's repeat, and all of these events carry the time stamp 0: the key-up
            // acts first.
            if (upSinceWait_.count(key)) awaitKeyUps();
            held_.insert(key);
            if (key == Qt::Key_Control) ctrlPlays_ = true;
            pressed_ = key;
            sendKey(QEvent::KeyPress, key);
            return;
        }
        auto it = held_.begin();
        std::advance(it, pick(static_cast<int>(held_.size())));
        const Qt::Key key = *it;
        if (what < 8) {
            held_.erase(it);
            releaseKey(key);
            if (!held_.count(Qt::Key_Control) && !held_.count(Qt::Key_Alt)) ctrlPlays_ = false;
            sinceKeyUp_.start();
            upSinceWait_.insert(key);
        } else if (!isMenuKey(key)) {
            pressed_ = key;
            sendKey(QEvent::KeyPress, key, true);  // the keyboard's auto-repeat
        }
    }

    void releaseKey(Qt::Key key) {
        const bool played = playing_.erase(key) > 0;
        spy_.ups.clear();
        QWidget* at = sendKey(QEvent::KeyRelease, key);
        // Only a key-up that reaches the keyboard looks its key up.
        const bool reached = at->window() == keyboard_ || !spy_.ups.empty();
        if (!played && reached) allowUnplayedUp(key);
        if (played && !reached) ++lostUps_;
    }

    // A key-up acts once the events queued behind it are handled (so that X's repeats stay
    // repeats): let the last one act before the set or an offset changes under it.
    void awaitKeyUps() {
        keyUpsActed_ = true;
        if (!sinceKeyUp_.isValid()) return;
        QApplication::processEvents();
        sinceKeyUp_.invalidate();
        upSinceWait_.clear();
        // Alt is the only one that ticks the sustain here: once it is up, wherever it went up,
        // so is the pedal.
        if (!held_.count(Qt::Key_Alt) && keyboard_->findChild<QCheckBox*>(QStringLiteral("sustainBox"))->isChecked() &&
            !pedalReported_) {
            pedalReported_ = true;
            ADD_FAILURE() << "the sustain pedal stayed down after Alt went up; last gestures:\n" << history();
        }
    }

    // Focus to a random control of a random panel, the Copy Board or the main window, also
    // while keys are down: the 14-bit and XY panels pass a key on only while none of their
    // controls has the focus, the Copy Board and the main window not at all. Keyboard panel
    // boxes are left out: typing into its set box changes the set under held keys.
    void focusGesture() {
        const int i = pick(kPanelCount + 2);
        QWidget* w = i < kPanelCount ? panel(i) : i == kPanelCount ? boardWindow() : main_.get();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        if (w == boardWindow()) {
            main_->copyBoard().window()->findChild<QPlainTextEdit*>("textBox")->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (i == kKeyboardPanel) {
            keyboard_->key(pick(192))->setFocus(Qt::OtherFocusReason);
            return;
        }
        const auto children = w->findChildren<QWidget*>();
        std::vector<QWidget*> focusable;
        for (QWidget* c : children)
            if (c->focusPolicy() != Qt::NoFocus && c->isVisible()) focusable.push_back(c);
        if (!focusable.empty())
            focusable[static_cast<std::size_t>(pick(static_cast<int>(focusable.size())))]->setFocus(
                Qt::OtherFocusReason);
    }

    void sliderGesture() {
        SliderPanel* p = sliders_[static_cast<std::size_t>(pick(6))];
        const bool fourteen = p->panelIndex() >= kFirst14Bit;
        QScrollBar* sb = p->slider(pick(fourteen ? 32 : 64));
        switch (pick(4)) {
            case 0:
                sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                break;
            case 1:
                sb->triggerAction(QAbstractSlider::SliderSingleStepSub);
                break;
            case 2:
                sb->triggerAction(chance(0.5) ? QAbstractSlider::SliderPageStepAdd
                                              : QAbstractSlider::SliderPageStepSub);
                break;
            default: {  // a thumb drag: positions while held, then the release
                sb->setSliderDown(true);
                const int steps = 1 + pick(8);
                for (int s = 0; s < steps; ++s) sb->setSliderPosition(pick(sb->maximum() + 1));
                sb->setSliderDown(false);
            }
        }
    }

    // A press gives the pad the focus, also while keys are down.
    void padGesture() {
        XyPanel* p = pads_[static_cast<std::size_t>(pick(2))];
        XyPad* pad = p->pad(pick(8));
        const int size = pad->width();
        auto at = [&] { return QPointF(pick(size + 40) - 20, pick(size + 40) - 20); };  // also outside the pad
        auto send = [&](QEvent::Type t, QPointF pos, Qt::MouseButtons buttons) {
            QMouseEvent e(t, pos, pad->mapToGlobal(pos), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
            QApplication::sendEvent(pad, &e);
        };
        send(QEvent::MouseButtonPress, at(), Qt::LeftButton);
        const int moves = pick(10);
        for (int m = 0; m < moves; ++m) send(QEvent::MouseMove, at(), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at(), Qt::NoButton);
    }

    // Set and offsets of the keyboard, channel and controller offset of a slider or pad panel.
    void settingGesture() {
        // A PC key's release ends the note its press started, whatever the set is by then. The
        // on-screen key that Ctrl plays is released from the set of the moment (at the first
        // key-up without a modifier), and every note-off carries the data offsets of its moment:
        // those change only while nothing is held.
        if (ctrlPlays_) return;
        awaitKeyUps();
        switch (pick(4)) {
            case 0:
                keyboard_->findChild<QRadioButton*>(QStringLiteral("setButton%1").arg(pick(5)))->click();
                break;
            case 1:
                if (held_.empty())
                    keyboard_
                        ->findChild<QScrollBar*>(chance(0.5) ? QStringLiteral("data1OffsetBar")
                                                             : QStringLiteral("data2OffsetBar"))
                        ->setValue(pick(129) - 64);
                break;
            default: {
                QWidget* w = panel(pick(8));
                auto* chan = w->findChild<QLineEdit*>(QStringLiteral("channelBox"));
                auto* offset = w->findChild<QLineEdit*>(QStringLiteral("ccOffsetBox"));
                if (chan) chan->setText(QString::number(pick(20) - 2));
                if (offset && held_.empty()) {  // the box applies on leaving
                    offset->setFocus(Qt::OtherFocusReason);
                    offset->setText(QString::number(pick(300) - 20));
                    main_->setFocus(Qt::OtherFocusReason);  // leaving the box applies it
                    offset->clearFocus();
                }
            }
        }
    }

    void buttonGesture() {
        QWidget* w = panel(pick(8));
        const int what = pick(20);  // an export shows the Copy Board, also while keys are down
        const char* name = what < 16   ? "sendCurrentButton"
                           : what < 17 ? "ccCallButton"
                           : what < 18 ? "pFieldsButton"
                                       : "valuesListButton";
        if (auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name))) b->click();
        if (chance(0.2)) main_->findChild<QAbstractButton*>("clearBoardButton")->click();
    }

    void optionGesture() {
        switch (pick(3)) {
            case 0:
                main_->findChild<QCheckBox*>("updateOptionBox")->click();
                break;
            case 1:
                main_->findChild<QCheckBox*>("updateAlwaysBox")->click();
                break;
            default:
                main_->findChild<QCheckBox*>("autoNoteBox")->click();
                break;
        }
    }

    // The record as a save would write it survives the file: encode, decode, the same record.
    void checkRecord() {
        storeWindowsInSetup(*main_);
        const auto bytes = encodeSetup(state_.setup);
        ASSERT_TRUE(bytes) << bytes.error().message;
        const auto back = decodeSetup(bytes.value());
        ASSERT_TRUE(back) << back.error().message;
        ASSERT_TRUE(back.value() == state_.setup) << "the record changed through the file";
    }

    QWidget* boardWindow() {
        if (!main_->copyBoard().window()) main_->copyBoard().open();
        return main_->copyBoard().window();
    }

    std::string history() const {
        std::string h;
        for (const auto& l : history_) h += "  " + l + "\n";
        return h;
    }

    std::deque<std::string> history_;
    std::string detail_;
    QTemporaryDir dir_;
    AppState state_;
    RecordingMidiService midi_;
    MidiPort port_{midi_};
    ScriptedPrompts prompts_;
    std::unique_ptr<MainWindow> main_;
    std::vector<SliderPanel*> sliders_;
    std::vector<XyPanel*> pads_;
    KeyboardPanel* keyboard_ = nullptr;

    std::mt19937 rng_{kSeed};
    std::set<Qt::Key> held_;
    std::map<std::pair<int, int>, int> sounding_;  // (channel, note) -> note-ons not yet off
    std::size_t noteOns_ = 0, sent_ = 0;
    std::size_t lostUps_ = 0;  // key-ups of playing keys that no panel passed on
    QElapsedTimer sinceKeyUp_;
    std::set<Qt::Key> upSinceWait_;
    bool pedalReported_ = false;  // keys gone up since the key-ups last had their moment
    bool ctrlPlays_ = false;      // Ctrl went down and no key has gone up without a modifier since
    KeyUpSpy spy_;
    // Keys whose key-down played a note (the key-up ends it), and the key pressed in this gesture.
    std::set<Qt::Key> playing_;
    Qt::Key pressed_ = Qt::Key_unknown;
    // A key-up that reaches the keyboard when its key-down did not still sends the note-off of
    // the key's event (and ends a note another key holds on that event, Z and X sharing one
    // held flag): one such note-off is expected per key-up of a key that played nothing, once
    // it reaches the keyboard. It is counted before any note that sounds.
    std::map<std::pair<int, int>, int> unplayedUps_;
    bool keyUpsActed_ = false;
};

TEST_F(Soak, TenThousandRandomGesturesKeepEveryInvariant) {
    std::size_t heapAfterWarmUp = 0;
    for (int g = 0; g < kGestures; ++g) {
        const int roll = pick(100);
        const char* name = "";
        if (roll < 25) {
            name = "slider";
            sliderGesture();
        } else if (roll < 40) {
            name = "pad";
            padGesture();
        } else if (roll < 70) {
            name = "key";
            keyGesture();
        } else if (roll < 80) {
            name = "focus";
            focusGesture();
        } else if (roll < 88) {
            name = "setting";
            settingGesture();
        } else if (roll < 95) {
            name = "button";
            buttonGesture();
        } else {
            name = "option";
            optionGesture();
        }
        ASSERT_NO_FATAL_FAILURE(check(name)) << "gesture " << g;
        if (g % 500 == 499) ASSERT_NO_FATAL_FAILURE(checkRecord()) << "gesture " << g;
        if (g == kWarmUp - 1) {
            malloc_trim(0);
            heapAfterWarmUp = heapInUse();
        }
    }
    // Every key goes up at the end: each note-on from a PC key has had exactly one note-off.
    while (!held_.empty()) {
        const Qt::Key key = *held_.begin();
        held_.erase(held_.begin());
        releaseKey(key);
        sinceKeyUp_.start();
    }
    awaitKeyUps();
    ASSERT_NO_FATAL_FAILURE(check("final release"));
    for (const auto& [note, n] : sounding_)
        EXPECT_EQ(n, 0) << "channel " << note.first + 1 << " note " << note.second << " was left sounding";
    EXPECT_GT(noteOns_, 100u) << "the soak played too few notes to mean anything";
    EXPECT_GT(sent_, 10000u);
    EXPECT_GT(lostUps_, 50u) << "too few keys went up where no panel passes them on";
    ASSERT_NO_FATAL_FAILURE(checkRecord());

    malloc_trim(0);
    const std::size_t heapAtEnd = heapInUse();
    const long long grown = static_cast<long long>(heapAtEnd) - static_cast<long long>(heapAfterWarmUp);
    RecordProperty("messages", static_cast<int>(sent_));
    RecordProperty("note_ons", static_cast<int>(noteOns_));
    RecordProperty("lost_key_ups", static_cast<int>(lostUps_));
    RecordProperty("heap_growth_bytes", static_cast<int>(grown));
    EXPECT_LE(grown, 1024 * 1024) << "heap grew from " << heapAfterWarmUp << " to " << heapAtEnd << " bytes";
}

}  // namespace
}  // namespace zelk::test
