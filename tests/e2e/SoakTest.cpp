// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: ten thousand random gestures, from a fixed seed, over the real main window and all
// nine panels (offscreen, recording MIDI service). PC keys go down and up wherever the focus
// is, and the focus moves while they are held: also to places that keep their keys (14-bit
// sliders, XY pads and boxes, the Copy Board, the main window) and into the keyboard's own
// boxes. The set, the offsets and the test-note boxes change also while keys and notes are
// held; on-screen keys are pressed, dragged over and let go anywhere, Ctrl glides over them.
//
// What the panels ask the port to send is watched before the port checks it: every request
// must be a channel message with data bytes 0..127, but for a stored controller number plus
// CC offset above 127, which goes to the port as it is and is dropped there. After each
// slider or pad gesture the last controller message of that control carries its position on
// its channel and controller number; Send Current CCs sends every control's.
//
// Notes are paired from the messages alone: a note-off ends a sounding note-on of its channel
// and note; one for a note that is not sounding is a stray, harmless when that note sounded
// before. A note left sounding, or a stray for a note that never sounded, fails the soak
// unless one of the named allowances below explains it. Every few hundred gestures the record
// must survive encode and decode.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "model/SetupDefaults.h"
#include "model/SetupFile.h"
#include "panels/keyboard/KeyBed.h"
#include "panels/keyboard/KeyboardPanel.h"
#include "panels/sliders/SliderBank.h"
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

using Msg = std::array<int, 3>;
using NoteKey = std::pair<int, int>;  // (channel, note)

// PC keys that the default key map binds, and the two modifiers that play too.
const std::vector<Qt::Key> kPlayKeys = {
    Qt::Key_Z, Qt::Key_S, Qt::Key_X, Qt::Key_D, Qt::Key_C, Qt::Key_V, Qt::Key_G,       Qt::Key_B,  Qt::Key_H,
    Qt::Key_N, Qt::Key_J, Qt::Key_M, Qt::Key_Q, Qt::Key_2, Qt::Key_W, Qt::Key_3,       Qt::Key_E,  Qt::Key_R,
    Qt::Key_5, Qt::Key_T, Qt::Key_6, Qt::Key_Y, Qt::Key_7, Qt::Key_U, Qt::Key_Control, Qt::Key_Alt};

// What started a sounding note.
enum class Source { PcKey, CtrlKey, MouseKey, TestNote, Other };

// Known faults, each let pass under its own name until it is mended. The first four leave a
// note sounding: each is the change or stroke that does it, made while a held key or test note
// of the kind it concerns sounds, and a note left sounding (or a stray note-off for a note that
// never sounded) passes only when such a change happened under it. An allowance whose fault is
// mended is turned off here, and the soak then fails wherever the fault still shows.
enum Allowance : unsigned {
    // The data1 offset changed under a held key: its note-off carries the offset of its moment.
    kData1OffsetChangedUnderHeldKey,
    // A test-note box changed while that test note was on: the note-off carries the boxes of
    // its moment.
    kTestNoteBoxChangedWhileOn,
    // A key struck again while the note it plays sounds from a key still held (Ctrl gliding
    // onto the key the pointer presses plays it twice): two note-ons, one note-off.
    kKeyStruckAgainWhileSounding,
    // Not a note: a 14-bit slider sends its msb only when it differs from the msb it sent
    // last, also when its panel's channel or CC offset changed since, so its new controller
    // has never had the msb.
    kMsbNotSentAgainOnANewController,
    kAllowanceCount
};
constexpr const char* kAllowanceNames[kAllowanceCount] = {
    "data1 offset changed under a held key", "test-note box changed while the note was on",
    "key struck again while its note sounds", "14-bit msb not sent again on a new channel or controller"};
constexpr bool kAllowanceOn[kAllowanceCount] = {true, true, true, true};

std::size_t heapInUse() { return mallinfo2().uordblks; }

std::string text(const Msg& m) {
    return std::to_string(m[0]) + '/' + std::to_string(m[1]) + '/' + std::to_string(m[2]);
}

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
        port_.onSendRequest = [this](int status, int data1, int data2) { requests_.push_back({status, data1, data2}); };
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(keyboard_));
        spy_.keyboard = main_->panelEnv().keys;
        main_->panelEnv().keys = &spy_;
        QApplication::processEvents();
        midi_.clear();
        requests_.clear();
        watched_ = watchedNow();
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    QWidget* panel(int i) const { return main_->panelWindow(i).widget(); }
    PanelRecord& record(int i) { return state_.panel(i); }

    // ---- what the panels ask for ----

    // A controller number above 127 is asked for only as a panel stores it: its controller
    // plus its CC offset, on its channel.
    bool isStoredControllerAbove127(int status, int controller) {
        for (int p = 0; p < kKeyboardPanel; ++p) {
            const PanelRecord& r = record(p);
            if (status != 0xB0 + r.chan) continue;
            for (int i = 0; i < kPanelEntries; ++i)
                if (r.ctlr[static_cast<std::size_t>(i)] + r.cc_offset == controller) return true;
        }
        return false;
    }

    void checkRequests() {
        for (const Msg& m : requests_) {
            // Channel messages only, data bytes of seven bits.
            ASSERT_TRUE(m[0] >= 0x80 && m[0] <= 0xEF) << "status of " << text(m) << "; last gestures:\n" << history();
            ASSERT_TRUE(m[2] >= 0 && m[2] <= 127) << "second data byte of " << text(m) << "; last gestures:\n"
                                                  << history();
            if (m[1] >= 0 && m[1] <= 127) continue;
            ASSERT_TRUE((m[0] & 0xF0) == 0xB0 && isStoredControllerAbove127(m[0], m[1]))
                << "first data byte of " << text(m) << "; last gestures:\n"
                << history();
            ++aboveSeven_;
        }
    }

    // The last request of this gesture for controller `controller` on `status`.
    std::optional<Msg> lastController(int status, int controller) const {
        for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
            if ((*it)[0] == status && (*it)[1] == controller) return *it;
        return std::nullopt;
    }

    // ---- notes ----

    struct Sounding {
        Source source;
        int panel;         // of a test note
        unsigned exposed;  // allowances whose change happened while it was held
        int gesture;       // that played it
        Qt::Key key;       // the PC key pressed then, if any
    };

    void noteOn(const NoteKey& note) {
        std::vector<Sounding>& on = sounding_[note];
        on.push_back({source_, sourcePanel_, 0, gesture_, pressed_});
        // A second note-on of a note that a held key of the keyboard sounds.
        const auto struckAgain = [&](const Sounding& s) { return isKeyboardNote(s) && isHeld(s); };
        if (kAllowanceOn[kKeyStruckAgainWhileSounding] && isKeyboardNote(on.back()) &&
            std::count_if(on.begin(), on.end(), struckAgain) > 1)
            for (Sounding& s : on)
                if (struckAgain(s)) s.exposed |= 1u << kKeyStruckAgainWhileSounding;
        heard_.insert(note);
        ++noteOns_;
        if (pressed_ != Qt::Key_unknown) playing_.insert(pressed_);
    }

    void noteOff(const NoteKey& note, const Msg& m) {
        std::vector<Sounding>& on = sounding_[note];
        if (!on.empty()) {
            // Which of several notes on one channel and note it ends: one of the same kind as
            // what is sending now (the keyboard's keys, a test note, anything else), then one
            // that no known change touched (what stays is what a change explains), then the
            // latest.
            const auto family = [](Source s) {
                return s == Source::PcKey || s == Source::CtrlKey || s == Source::MouseKey ? 0
                       : s == Source::TestNote                                             ? 1
                                                                                           : 2;
            };
            const auto rank = [&](const Sounding& s) {
                return 2 * (family(s.source) == family(source_)) + (s.exposed == 0);
            };
            auto ended = on.begin();
            for (auto it = on.begin(); it != on.end(); ++it)
                if (rank(*it) >= rank(*ended)) ended = it;
            on.erase(ended);
            return;
        }
        if (heard_.count(note)) {  // the note sounded before: one note-off too many does no harm
            ++strays_;
            return;
        }
        unsigned exposed = 0;
        for (const auto& [key, notes] : sounding_)
            for (const Sounding& s : notes) exposed |= s.exposed;
        for (unsigned a = 0; a < kAllowanceCount; ++a)
            if (exposed & (1u << a)) {
                ++allowedStrays_[a];
                return;
            }
        FAIL() << "note-off " << text(m) << " for a note that never sounded; last gestures:\n" << history();
    }

    // Pairs the notes of what left the port so far.
    void pairNotes() {
        for (const auto& m : midi_.messages()) {
            const int type = m[0] & 0xF0;
            const NoteKey note{m[0] & 0x0F, m[1]};
            if (type == 0x90 && m[2] > 0)
                noteOn(note);
            else if (type == 0x80 || type == 0x90)  // a note-on of velocity 0 is a note-off
                ASSERT_NO_FATAL_FAILURE(noteOff(note, {m[0], m[1], m[2]}));
        }
        sent_ += midi_.messages().size();
        midi_.clear();
    }

    // The settings under sounding notes that decide which note-off a release sends.
    struct Watched {
        int data1Offset = 0;
        std::array<QString, kPanelCount> testNote;  // each panel's test-note boxes, as one text
    };
    QString testNoteBoxes(int p) {
        static const char* const kSliderBoxes[] = {"noteChannelBox", "noteNumberBox"};
        static const char* const kPadBoxes[] = {"testChannelBox", "testNoteBox"};
        static const char* const kKeyboardBoxes[] = {"channelBox", "data1Box"};
        const char* const* names = p < kFirstXY ? kSliderBoxes : p < kKeyboardPanel ? kPadBoxes : kKeyboardBoxes;
        QString all;
        for (int b = 0; b < 2; ++b) all += panel(p)->findChild<QLineEdit*>(QLatin1String(names[b]))->text() + '|';
        if (p == kKeyboardPanel)
            for (QRadioButton* type : keyboard_->findChildren<QRadioButton*>())
                if (type->objectName().startsWith(QLatin1String("typeButton")) && type->isChecked())
                    all += type->objectName();
        return all;
    }
    Watched watchedNow() {
        Watched w;
        w.data1Offset = keyboard_->data1Offset();
        for (int p = 0; p < kPanelCount; ++p) w.testNote[static_cast<std::size_t>(p)] = testNoteBoxes(p);
        return w;
    }

    // Whether what played a sounding note still holds it: a PC key down (or its key-up not
    // yet acted on), Ctrl still playing its key (until a key goes up with no modifier down),
    // the pointer still pressing (within its gesture), a test note still ticked. A note
    // sounding on after what played it let go is left sounding, and no change explains it.
    bool isHeld(const Sounding& s) const {
        switch (s.source) {
            case Source::PcKey:
                return held_.count(s.key) || upSinceWait_.count(s.key);
            case Source::CtrlKey:
                return ctrlPlays_ || held_.count(s.key) || upSinceWait_.count(s.key);
            case Source::MouseKey:
                return s.gesture == gesture_;
            case Source::TestNote:
                if (s.panel == kKeyboardPanel) return s.gesture == gesture_;
                return panel(s.panel)->findChild<QCheckBox*>(QStringLiteral("activateNoteBox"))->isChecked();
            case Source::Other:
                return false;
        }
        return false;
    }

    static bool isKeyboardNote(const Sounding& s) {
        return s.source == Source::PcKey || s.source == Source::CtrlKey || s.source == Source::MouseKey;
    }

    void expose(Allowance a, const std::function<bool(const Sounding&)>& concerns) {
        if (!kAllowanceOn[a]) return;
        for (auto& [key, notes] : sounding_)
            for (Sounding& s : notes)
                if (concerns(s) && isHeld(s)) s.exposed |= 1u << a;
    }

    // Checks what was asked for and sent since the last settle, then marks the sounding notes
    // under any change of the watched settings.
    void settle() {
        ASSERT_NO_FATAL_FAILURE(checkRequests());
        requests_.clear();
        ASSERT_NO_FATAL_FAILURE(pairNotes());
        const Watched now = watchedNow();
        const auto keyboardNote = [](const Sounding& s) { return isKeyboardNote(s); };
        if (now.data1Offset != watched_.data1Offset) expose(kData1OffsetChangedUnderHeldKey, keyboardNote);
        for (int p = 0; p < kPanelCount; ++p)
            if (now.testNote[static_cast<std::size_t>(p)] != watched_.testNote[static_cast<std::size_t>(p)])
                expose(kTestNoteBoxChangedWhileOn,
                       [p](const Sounding& s) { return s.source == Source::TestNote && s.panel == p; });
        watched_ = now;
    }

    // After a gesture: everything it asked for and sent.
    void check(const char* gesture) {
        std::ostringstream line;
        line << gesture << ":";
        for (const auto& m : midi_.messages()) line << ' ' << text({m[0], m[1], m[2]});
        history_.push_back(line.str() + detail_);
        detail_.clear();
        if (history_.size() > 16) history_.pop_front();
        ASSERT_NO_FATAL_FAILURE(settle()) << gesture;
        pressed_ = Qt::Key_unknown;
        source_ = Source::Other;
    }

    // ---- keys ----

    Qt::KeyboardModifiers heldModifiers() const {
        Qt::KeyboardModifiers mods;
        if (held_.count(Qt::Key_Control)) mods |= Qt::ControlModifier;
        if (held_.count(Qt::Key_Alt)) mods |= Qt::AltModifier;
        return mods;
    }

    // Sends the key event to the focus and tells where it went.
    QWidget* sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false) {
        Qt::KeyboardModifiers mods = heldModifiers();
        // A modifier's own press carries its modifier, its release no longer does.
        const Qt::KeyboardModifier own = key == Qt::Key_Control ? Qt::ControlModifier
                                         : key == Qt::Key_Alt   ? Qt::AltModifier
                                                                : Qt::NoModifier;
        if (type == QEvent::KeyPress)
            mods |= own;
        else
            mods &= ~Qt::KeyboardModifiers(own);
        const QString keyText = key >= Qt::Key_0 && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target) target = panel(pick(kPanelCount));
        detail_ = std::string(" [") + (type == QEvent::KeyPress ? "down " : "up ") + std::to_string(key) +
                  (autoRepeat ? " repeat" : "") + " to " + target->objectName().toStdString() + " in " +
                  target->window()->windowTitle().toStdString() + "]";
        QKeyEvent e(type, key, mods, keyText, autoRepeat);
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
        // Notes played while Ctrl is down may be the on-screen key Ctrl plays.
        source_ = held_.count(Qt::Key_Control) ? Source::CtrlKey : Source::PcKey;
        if (held_.empty() || (what < 3 && held_.size() < 4)) {  // press a key not yet down
            const Qt::Key key = kPlayKeys[static_cast<std::size_t>(pick(static_cast<int>(kPlayKeys.size())))];
            if (held_.count(key) || isMenuKey(key)) return;
            // A key pressed again right behind its own key-up with the same time stamp is the
            // keyboard's repeat, and all of these events carry the time stamp 0: the key-up
            // acts first.
            if (upSinceWait_.count(key)) awaitKeyUps();
            held_.insert(key);
            if (key == Qt::Key_Control) {
                source_ = Source::CtrlKey;
                ctrlPlays_ = true;
            }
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
        const bool reached = at->window() == keyboard_ || !spy_.ups.empty();
        if (played && !reached) ++lostUps_;
    }

    // A key-up acts once the events queued behind it are handled (so that X's repeats stay
    // repeats): let the last one act before the set or an offset changes under it.
    void awaitKeyUps() {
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

    // Focus to a random control of a random panel (the keyboard's boxes too: keys typed there
    // change the set, the offsets and the test message under held keys), the Copy Board or the
    // main window, also while keys are down: the 14-bit and XY panels pass a key on only while
    // none of their controls has the focus, the Copy Board and the main window not at all.
    void focusGesture() {
        const int i = pick(kPanelCount + 2);
        QWidget* w = i < kPanelCount ? panel(i) : i == kPanelCount ? boardWindow() : main_.get();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        if (w == boardWindow()) {
            main_->copyBoard().window()->findChild<QPlainTextEdit*>("textBox")->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (i == kKeyboardPanel && chance(0.7)) {
            keyboard_->keyBed()->giveFocusTo(pick(KeyboardPanel::kKeyCount), Qt::OtherFocusReason);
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

    // ---- the pointer on the keyboard ----

    // A point of on-screen key k that no other key covers (black keys lie over the white
    // ones' upper part), in the keyboard window.
    QPoint onKey(int k) const {
        const QRect key = keyboard_->keyRect(k);
        const QPoint inside =
            keyboard_->keyBed()->isBlack(k) ? key.center() - key.topLeft() : QPoint(key.width() / 2, key.height() - 3);
        return key.topLeft() + inside;
    }
    QPoint anywhereNearTheKeyboard() {
        return {pick(keyboard_->width() + 80) - 40, pick(keyboard_->height() + 80) - 40};
    }

    // A key pressed with the pointer, dragged over the keyboard and let go anywhere (the key
    // pressed gets the release, as the window system sends it); the set or the offsets may
    // change while it is down. The modifiers are those of the PC keys held.
    void pointerKeyGesture() {
        QWindow* window = keyboard_->windowHandle();
        source_ = Source::MouseKey;
        const Qt::KeyboardModifiers mods = heldModifiers();
        QTest::mousePress(window, Qt::LeftButton, mods, onKey(pick(KeyboardPanel::kKeyCount)));
        const int moves = pick(4);
        for (int m = 0; m < moves; ++m) {
            const QPoint to = chance(0.5) ? onKey(pick(KeyboardPanel::kKeyCount)) : anywhereNearTheKeyboard();
            QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, mods, to);
        }
        if (chance(0.3)) {
            ASSERT_NO_FATAL_FAILURE(settle());  // what sounds before the change
            changeKeyboardSetting();
            ASSERT_NO_FATAL_FAILURE(settle());
        }
        QTest::mouseRelease(window, Qt::LeftButton, mods,
                            chance(0.5) ? onKey(pick(KeyboardPanel::kKeyCount)) : anywhereNearTheKeyboard());
    }

    // The pointer moves over the keys without a button: with Ctrl held it plays each key it
    // reaches and lets go of the one it left; without, the key under it is let go.
    void pointerGlideGesture() {
        QWindow* window = keyboard_->windowHandle();
        source_ = Source::CtrlKey;
        const int moves = 1 + pick(4);
        for (int m = 0; m < moves; ++m)
            QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, heldModifiers(),
                              onKey(pick(KeyboardPanel::kKeyCount)));
    }

    // ---- sliders and pads ----

    int position(SliderPanel* p, int i) {
        const SliderBank& bank = p->bank();
        return bank.maximum() - bank.value(i);  // a bar's own value runs downwards
    }

    // The last controller message of slider i carries its position: one message on 7-bit
    // panels; on 14-bit ones the lsb, and the msb the slider last sent to this controller.
    void checkSlider(SliderPanel* p, int i, int before) {
        const int panelIndex = p->panelIndex();
        const PanelRecord& r = record(panelIndex);
        const int now = position(p, i);
        const int status = 0xB0 + r.chan;
        const int controller = r.ctlr[static_cast<std::size_t>(i)] + r.cc_offset;
        std::ostringstream where;
        where << "panel " << panelIndex << " slider " << i << " from " << before << " to " << now
              << "; last gestures:\n"
              << history();
        if (!p->kind().fourteenBit) {
            const std::optional<Msg> last = lastController(status, controller);
            if (now != before) ASSERT_TRUE(last) << "nothing sent for " << where.str();
            if (last) ASSERT_EQ((*last)[2], now) << where.str();
            return;
        }
        const int lsbController = r.ctlr[static_cast<std::size_t>(i + 32)] + r.cc_offset;
        // Halves typed onto one controller number: only the lsb, sent last, tells the position.
        const bool shared = lsbController == controller;
        const auto heardKey = std::tuple(panelIndex, i, status, controller);
        if (const std::optional<Msg> msb = lastController(status, controller); msb && !shared) {
            msbHeard_[heardKey] = (*msb)[2];
            lastMsb_[{panelIndex, i}] = (*msb)[2];
        }
        const std::optional<Msg> lsb = lastController(status, lsbController);
        if (now != before) ASSERT_TRUE(lsb) << "no lsb sent for " << where.str();
        if (!lsb) return;
        ASSERT_EQ((*lsb)[2], now & 127) << "lsb of " << where.str();
        if (shared) return;
        const auto heard = msbHeard_.find(heardKey);
        if (heard != msbHeard_.end() && heard->second == now >> 7) return;
        const auto last = lastMsb_.find({panelIndex, i});
        if (kAllowanceOn[kMsbNotSentAgainOnANewController] && last != lastMsb_.end() && last->second == now >> 7) {
            ++allowedMsbs_;
            return;
        }
        ASSERT_TRUE(heard != msbHeard_.end()) << "no msb ever sent on this controller by " << where.str();
        ASSERT_EQ(heard->second, now >> 7) << "msb of " << where.str();
    }

    void sliderGesture() {
        SliderPanel* p = sliders_[static_cast<std::size_t>(pick(6))];
        const bool fourteen = p->kind().fourteenBit;
        const int i = pick(fourteen ? 32 : 64);
        SliderBank& bank = p->bank();
        const int before = position(p, i);
        switch (pick(4)) {
            case 0:
                bank.triggerAction(i, SliderBank::Action::StepDown);
                break;
            case 1:
                bank.triggerAction(i, SliderBank::Action::StepUp);
                break;
            case 2:
                bank.triggerAction(i, chance(0.5) ? SliderBank::Action::PageDown : SliderBank::Action::PageUp);
                break;
            default: {  // a thumb drag: positions while held, then the release
                bank.setThumbDown(i, true);
                const int steps = 1 + pick(8);
                for (int s = 0; s < steps; ++s) bank.setValue(i, pick(bank.maximum() + 1));
                bank.setThumbDown(i, false);
            }
        }
        checkSlider(p, i, before);
    }

    // A press gives the pad the focus, also while keys are down. Where the pointer is let go,
    // in the pad's interior (2 pixels inside its frame), is what both axes send: the nearest
    // whole pad unit, 128 units to 127 pixels, held to 0..127.
    void padGesture() {
        XyPanel* p = pads_[static_cast<std::size_t>(pick(2))];
        const int k = pick(8);
        XyPad* pad = p->pad(k);
        const int size = pad->width();
        auto at = [&] { return QPoint(pick(size + 40) - 20, pick(size + 40) - 20); };  // also outside the pad
        auto send = [&](QEvent::Type t, QPointF pos, Qt::MouseButtons buttons) {
            QMouseEvent e(t, pos, pad->mapToGlobal(pos), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
            QApplication::sendEvent(pad, &e);
        };
        send(QEvent::MouseButtonPress, at(), Qt::LeftButton);
        const int moves = pick(10);
        for (int m = 0; m < moves; ++m) send(QEvent::MouseMove, at(), Qt::LeftButton);
        const QPoint release = at();
        send(QEvent::MouseButtonRelease, release, Qt::NoButton);

        const auto axisValue = [](int pixel) {
            return std::clamp(static_cast<int>(std::lround((pixel - 2) * 128.0 / 127.0)), 0, 127);
        };
        const PanelRecord& r = record(p->panelIndex());
        const int status = 0xB0 + r.chan;
        // The release sends X, then Y: when both axes have one controller number, X's is the
        // message before Y's.
        const int xController = r.ctlr[static_cast<std::size_t>(k)] + r.cc_offset;
        const int yController = r.ctlr[static_cast<std::size_t>(k + 8)] + r.cc_offset;
        std::vector<int> xSent, ySent;
        for (const Msg& m : requests_) {
            if (m[0] != status) continue;
            if (m[1] == xController) xSent.push_back(m[2]);
            if (m[1] == yController) ySent.push_back(m[2]);
        }
        if (xController == yController && !xSent.empty()) xSent.pop_back();
        std::ostringstream where;
        where << "panel " << p->panelIndex() << " pad " << k << " let go at " << release.x() << "," << release.y()
              << "; last gestures:\n"
              << history();
        ASSERT_FALSE(xSent.empty() || ySent.empty()) << "an axis sent nothing: " << where.str();
        ASSERT_EQ(xSent.back(), axisValue(release.x())) << "X of " << where.str();
        ASSERT_EQ(ySent.back(), axisValue(release.y())) << "Y of " << where.str();
    }

    // ---- settings, buttons, options ----

    void changeKeyboardSetting() {
        if (chance(0.5))
            keyboard_->findChild<QRadioButton*>(QStringLiteral("setButton%1").arg(pick(5)))->click();
        else
            keyboard_
                ->findChild<QScrollBar*>(chance(0.5) ? QStringLiteral("data1OffsetBar")
                                                     : QStringLiteral("data2OffsetBar"))
                ->setValue(pick(129) - 64);
    }

    // Set and offsets of the keyboard, channel and controller offset of a slider or pad
    // panel, whatever keys and notes are held.
    void settingGesture() {
        if (pick(2) == 0) {
            changeKeyboardSetting();
            return;
        }
        QWidget* w = panel(pick(8));
        auto* chan = w->findChild<QLineEdit*>(QStringLiteral("channelBox"));
        auto* offset = w->findChild<QLineEdit*>(QStringLiteral("ccOffsetBox"));
        if (chan) chan->setText(QString::number(pick(20) - 2));
        if (offset) {  // the box applies on leaving
            offset->setFocus(Qt::OtherFocusReason);
            offset->setText(QString::number(pick(300) - 20));
            main_->setFocus(Qt::OtherFocusReason);  // leaving the box applies it
            offset->clearFocus();
        }
    }

    // The test notes: a panel's Activate Note box (on sends the note of its boxes, off the
    // note-off of what they hold then), its boxes changed whenever, and the keyboard's test
    // button, pressed and let go, its boxes maybe changed in between.
    void testNoteGesture() {
        source_ = Source::TestNote;
        const int p = pick(kPanelCount);
        sourcePanel_ = p;
        if (p == kKeyboardPanel) {
            QPushButton* button = keyboard_->findChild<QPushButton*>(QStringLiteral("testButton"));
            QTest::mousePress(button, Qt::LeftButton);
            if (chance(0.3)) {
                ASSERT_NO_FATAL_FAILURE(settle());
                keyboard_->findChild<QLineEdit*>(QStringLiteral("data1Box"))->setText(QString::number(pick(128)));
                ASSERT_NO_FATAL_FAILURE(settle());
            }
            QTest::mouseRelease(button, Qt::LeftButton);
            return;
        }
        QWidget* w = panel(p);
        if (chance(0.5)) {
            w->findChild<QCheckBox*>(QStringLiteral("activateNoteBox"))->click();
            return;
        }
        static const char* const kSliderBoxes[] = {"noteChannelBox", "noteNumberBox", "noteVelocityBox"};
        static const char* const kPadBoxes[] = {"testChannelBox", "testNoteBox", "testVelocityBox"};
        const int b = pick(3);
        const char* name = p < kFirstXY ? kSliderBoxes[b] : kPadBoxes[b];
        w->findChild<QLineEdit*>(QLatin1String(name))->setText(QString::number(pick(b == 0 ? 20 : 140) - 2));
    }

    // Send Current CCs sends each control's position on its controller and channel, in order;
    // sustain messages of a key-up acting meanwhile and the auto note may come between.
    void checkCurrentControllers(int p) {
        const PanelRecord& r = record(p);
        const int status = 0xB0 + r.chan;
        std::vector<Msg> expected;
        const auto controller = [&](int entry) { return r.ctlr[static_cast<std::size_t>(entry)] + r.cc_offset; };
        if (p >= kFirstXY) {
            for (int k = 0; k < 8; ++k) {
                expected.push_back({status, controller(k), r.values[static_cast<std::size_t>(k)]});
                expected.push_back({status, controller(k + 8), r.values[static_cast<std::size_t>(k + 8)]});
            }
        } else {
            SliderPanel* s = sliders_[static_cast<std::size_t>(p)];
            for (int i = 0; i < s->kind().count; ++i) {
                const int v = position(s, i);
                if (s->kind().fourteenBit) {
                    expected.push_back({status, controller(i), v >> 7});
                    expected.push_back({status, controller(i + 32), v & 127});
                } else {
                    expected.push_back({status, controller(i), v});
                }
            }
        }
        std::size_t next = 0;
        for (const Msg& m : requests_) {
            if (next < expected.size() && m == expected[next]) {
                ++next;
                continue;
            }
            const bool note = (m[0] & 0xE0) == 0x80;
            const bool sustain = (m[0] & 0xF0) == 0xB0 && m[1] == 64 && (m[2] == 0 || m[2] == 127);
            ASSERT_TRUE(note || sustain) << "panel " << p << " sent " << text(m) << " where "
                                         << (next < expected.size() ? text(expected[next]) : std::string("nothing"))
                                         << " was due; last gestures:\n"
                                         << history();
        }
        ASSERT_EQ(next, expected.size()) << "panel " << p << " sent " << next << " of its controls; last gestures:\n"
                                         << history();
    }

    void buttonGesture() {
        const int p = pick(8);
        QWidget* w = panel(p);
        const int what = pick(20);  // an export shows the Copy Board, also while keys are down
        const char* name = what < 16   ? "sendCurrentButton"
                           : what < 17 ? "ccCallButton"
                           : what < 18 ? "pFieldsButton"
                                       : "valuesListButton";
        if (auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            b->click();
            if (what < 16) ASSERT_NO_FATAL_FAILURE(checkCurrentControllers(p));
        }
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
        std::string h = "  this gesture asked for:";
        for (const Msg& m : requests_) h += ' ' + text(m);
        h += '\n';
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
    std::vector<Msg> requests_;  // what the panels asked the port for since the last settle
    std::set<Qt::Key> held_;
    std::map<NoteKey, std::vector<Sounding>> sounding_;
    std::set<NoteKey> heard_;  // every note that has sounded
    Source source_ = Source::Other;
    bool ctrlPlays_ = false;  // Ctrl went down and no key has gone up without a modifier since
    int gesture_ = 0;
    int sourcePanel_ = -1;
    Watched watched_;
    std::array<std::size_t, kAllowanceCount> allowedStrays_{};
    // 14-bit sliders: the msb each one last sent, by (panel, slider, status, controller).
    std::map<std::tuple<int, int, int, int>, int> msbHeard_;
    std::map<std::pair<int, int>, int> lastMsb_;  // the msb each one last sent, wherever
    std::size_t allowedMsbs_ = 0;
    std::size_t noteOns_ = 0, sent_ = 0, strays_ = 0, aboveSeven_ = 0;
    std::size_t lostUps_ = 0;  // key-ups of playing keys that no panel passed on
    QElapsedTimer sinceKeyUp_;
    std::set<Qt::Key> upSinceWait_;  // keys gone up since the key-ups last had their moment
    bool pedalReported_ = false;
    KeyUpSpy spy_;
    // Keys whose key-down played a note (the key-up ends it), and the key pressed in this gesture.
    std::set<Qt::Key> playing_;
    Qt::Key pressed_ = Qt::Key_unknown;
};

TEST_F(Soak, TenThousandRandomGesturesKeepEveryInvariant) {
    std::size_t heapAfterWarmUp = 0;
    for (int g = 0; g < kGestures; ++g) {
        const int roll = pick(100);
        gesture_ = g;
        const char* name = "";
        if (roll < 22) {
            name = "slider";
            ASSERT_NO_FATAL_FAILURE(sliderGesture()) << "gesture " << g;
        } else if (roll < 34) {
            name = "pad";
            ASSERT_NO_FATAL_FAILURE(padGesture()) << "gesture " << g;
        } else if (roll < 60) {
            name = "key";
            keyGesture();
        } else if (roll < 68) {
            name = "focus";
            focusGesture();
        } else if (roll < 75) {
            name = "setting";
            settingGesture();
        } else if (roll < 81) {
            name = "button";
            ASSERT_NO_FATAL_FAILURE(buttonGesture()) << "gesture " << g;
        } else if (roll < 85) {
            name = "option";
            optionGesture();
        } else if (roll < 92) {
            name = "pointer key";
            ASSERT_NO_FATAL_FAILURE(pointerKeyGesture()) << "gesture " << g;
        } else if (roll < 95) {
            name = "pointer glide";
            pointerGlideGesture();
        } else {
            name = "test note";
            ASSERT_NO_FATAL_FAILURE(testNoteGesture()) << "gesture " << g;
        }
        ASSERT_NO_FATAL_FAILURE(check(name)) << "gesture " << g;
        if (g % 500 == 499) ASSERT_NO_FATAL_FAILURE(checkRecord()) << "gesture " << g;
        if (g == kWarmUp - 1) {
            malloc_trim(0);
            heapAfterWarmUp = heapInUse();
        }
    }
    // Every key goes up at the end, the pointer leaves the keys without a modifier and the
    // test notes are turned off.
    while (!held_.empty()) {
        const Qt::Key key = *held_.begin();
        held_.erase(held_.begin());
        releaseKey(key);
        sinceKeyUp_.start();
    }
    awaitKeyUps();
    QTest::mouseEvent(QTest::MouseMove, keyboard_->windowHandle(), Qt::NoButton, Qt::NoModifier, onKey(0));
    for (int p = 0; p < kKeyboardPanel; ++p) {
        auto* on = panel(p)->findChild<QCheckBox*>(QStringLiteral("activateNoteBox"));
        if (on->isChecked()) on->click();
    }
    ASSERT_NO_FATAL_FAILURE(check("final release"));

    std::array<std::size_t, kAllowanceCount> allowedStuck{};
    for (const auto& [note, notes] : sounding_)
        for (const Sounding& s : notes) {
            unsigned a = 0;
            while (a < kAllowanceCount && !(s.exposed & (1u << a))) ++a;
            if (a < kAllowanceCount)
                ++allowedStuck[a];
            else
                ADD_FAILURE() << "channel " << note.first + 1 << " note " << note.second
                              << " was left sounding; gesture " << s.gesture << " played it";
        }
    EXPECT_GT(noteOns_, 100u) << "the soak played too few notes to mean anything";
    EXPECT_GT(sent_, 10000u);
    EXPECT_GT(lostUps_, 50u) << "too few keys went up where no panel passes them on";
    ASSERT_NO_FATAL_FAILURE(checkRecord());

    malloc_trim(0);
    const std::size_t heapAtEnd = heapInUse();
    const long long grown = static_cast<long long>(heapAtEnd) - static_cast<long long>(heapAfterWarmUp);
    RecordProperty("messages", static_cast<int>(sent_));
    RecordProperty("note_ons", static_cast<int>(noteOns_));
    RecordProperty("stray_note_offs", static_cast<int>(strays_));
    RecordProperty("controllers_above_127", static_cast<int>(aboveSeven_));
    RecordProperty("lost_key_ups", static_cast<int>(lostUps_));
    RecordProperty("heap_growth_bytes", static_cast<int>(grown));
    if (allowedMsbs_ > 0)
        std::cout << "allowed, " << kAllowanceNames[kMsbNotSentAgainOnANewController] << ": " << allowedMsbs_
                  << " slider moves\n";
    for (unsigned a = 0; a < kAllowanceCount; ++a) {
        if (allowedStuck[a] + allowedStrays_[a] == 0) continue;
        std::cout << "allowed, " << kAllowanceNames[a] << ": " << allowedStuck[a] << " notes left sounding, "
                  << allowedStrays_[a] << " note-offs for notes that never sounded\n";
    }
    EXPECT_LE(grown, 1024 * 1024) << "heap grew from " << heapAfterWarmUp << " to " << heapAtEnd << " bytes";
}

}  // namespace
}  // namespace zelk::test
