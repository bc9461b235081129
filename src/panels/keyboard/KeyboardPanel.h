// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard panel (panel 8): 192 on-screen keys and the PC keys play programmable events
// from the setup's event table; the strip at the top edits that table and the PC-key map.
#include <QEvent>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/KeyboardDefaults.h"
#include "model/SetupRecord.h"
#include "ui/PanelEnv.h"
#include "ui/PanelWidget.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelk {

class IncomingNotes;
class KeyBed;
class KeyUpWatch;

class KeyboardPanel : public PanelWidget, public PcKeySink {
public:
    static constexpr int kKeyCount = 192;
    static constexpr int kTypeCount = 7;

    explicit KeyboardPanel(PanelEnv& env, QWidget* parent = nullptr);
    ~KeyboardPanel() override;

    // PanelWindow
    int panelIndex() const override;
    // Shows KbdSetBase in the index offset box (whose change handling stores it back), and the
    // set it is on the set buttons.
    void loadFromRecord() override;

    // PcKeySink: every panel passes its keys here, also while this one is hidden. A key-up acts
    // once the events already queued behind it are handled, or at once when another key or a
    // pointer event comes first: a key-down of the same key with the same time stamp right
    // behind it makes the pair the keyboard's auto-repeat, and neither acts.
    void pcKeyDown(int keyCode, int shift) override;
    void pcKeyUp(int keyCode, int shift) override;

    // Sends event `index` with the data offsets added; an index outside the table sends nothing.
    void keyDown(int index, int shift);

    // The key-up of a held PC key may never come when another application takes the keyboard:
    // release everything PC keys hold (notes, the Ctrl-pressed key, the Alt sustain).
    void releasePcKeys() override;

    enum class Mode { Play, Edit, Show };
    Mode mode() const;

    // The on-screen keys, one widget for all 192; the other controls are found by their object
    // names.
    KeyBed* keyBed() const { return keyBed_; }
    // Where on-screen key k (0..191) is, in the panel's coordinates.
    QRect keyRect(int k) const;

    int data1Offset() const { return data1Offset_; }
    int data2Offset() const { return data2Offset_; }
    // The event index the strip shows and edits: the index box's, pulled into the table.
    int currentIndex() const { return currentIndex_; }
    bool isHeld(int chan, int data1) const;

    // Incoming MIDI (PanelWindow): a note that arrives lights the keys whose events of the
    // current set play it, while it is held.
    void receiveNote(int channel, int note, bool on) override;
    bool isLitByInput(int k) const;

    // The mouse on on-screen key k (0..191), shift = modifier state. Moving onto another key
    // with Ctrl held plays it and releases the key left; letting go of the modifiers on a key
    // releases that key. A release ends the very event its key played.
    void keyPressed(int k, int shift);
    void keyReleased(int k, int shift);
    void pointerMovedOnKey(int k, int shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct HeldNote {
        int chan;
        int data1;
        int data2;    // of the event, for a release that has no key-up to look it up by
        int keyCode;  // the PC key whose key-down started the note
    };

    void buildKeys();
    void buildStrip();
    QString keyName(int k) const;
    QString keyDescription(int k) const;
    void connectHandlers();
    void fillControls();
    void ensureLoaded() {
        if (!loaded_) fillControls();
    }

    void flushKeyUp();
    void keyEventComes(bool down, int keyCode, quint64 time);
    void settleKeyUpLater();
    quint64 timeOfSeenKey(QEvent::Type type, int keyCode) const;
    void keyUpNow(int keyCode, int shift);
    void keyUpElsewhere(int keyCode, int shift);
    bool holdsNote(int keyCode) const;
    bool releaseOwnNote(int keyCode);
    // Sees every key event of the program before its receiver: it brings the event's time stamp
    // to the key-up and key-down that a panel passes on, and is the safety net for key-ups that
    // land where no panel passes them on (a 14-bit slider, an XY pad or box, the Copy Board, the
    // main window): such a key-up lets go of what the PC keys hold (a note, the Ctrl-played key,
    // Alt's sustain) as it would have here.
    friend class KeyUpWatch;
    void watchKey(const QEvent& event);
    void sendEvent(int status, int data1, int data2);
    void releaseEvent(int index);
    void showIndex(int index);
    void setIndexBox(int index);
    void showKeyInShortcutBox(int keyCode);
    void showModeKey(int keyCode);
    void setHeld(int chan, int data1, int data2, int keyCode);
    void clearHeld(int chan, int data1);

    void limitChannel();
    void limitDataByte(QLineEdit* box);
    void showTypedIndex();
    void storeIndexOffset();
    void moveOffsetBar(QLineEdit* box, QScrollBar* bar);
    void setSustain(bool down);
    void applyEventToIndex();
    void applyAndStep(int step);
    void testPressed();
    void testReleased();
    void sendTestMessage(int type);
    void chooseSet(int set);
    void showSetOf(int setBase);
    int selectedType() const;

    // A key-up not yet acted on: it waits for the key events already queued behind it.
    struct PendingUp {
        int keyCode;
        int shift;
        quint64 time;   // the key event's time stamp: X gives both halves of a repeat the same
        bool passedOn;  // a panel passed it here; else it landed elsewhere, seen by the watcher
    };
    // What an on-screen key played (by the mouse or by Ctrl): its release ends that event and
    // nothing else, whatever the set or the table says by then.
    struct PlayedKey {
        int key;
        KeyboardEvent event;  // msg_type 0: the key's slot was outside the table, nothing played
    };
    // The key event being delivered now, as the watcher saw it before its receiver.
    struct SeenKey {
        QEvent::Type type;
        int keyCode;
        quint64 time;
    };

    QWidget* editStrip_ = nullptr;  // the strip along the top that holds the two frames
    QGroupBox* keyDataFrame_ = nullptr;
    QGroupBox* modeFrame_ = nullptr;
    QGroupBox* setFrame_ = nullptr;
    KeyBed* keyBed_ = nullptr;
    std::array<QRadioButton*, kTypeCount> typeButtons_{};
    std::array<QRadioButton*, 3> modeButtons_{};  // in the order of Mode
    std::array<QRadioButton*, kSetCount> setButtons_{};
    QLineEdit* channelBox_ = nullptr;  // 1..16
    QLineEdit* data1Box_ = nullptr;
    QLineEdit* data2Box_ = nullptr;
    QLineEdit* shortcutBox_ = nullptr;  // the PC key bound to the index: "65 - A" or "not assigned"
    QLineEdit* data1OffsetBox_ = nullptr;
    QLineEdit* data2OffsetBox_ = nullptr;
    QLineEdit* indexBox_ = nullptr;        // the event index the strip edits
    QLineEdit* indexOffsetBox_ = nullptr;  // KbdSetBase
    QPushButton* previousButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* testButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
    QCheckBox* sustainBox_ = nullptr;
    QScrollBar* data1OffsetBar_ = nullptr;
    QScrollBar* data2OffsetBar_ = nullptr;
    std::array<QLabel*, 16> octaveLabels_{};  // each octave's first index in the chosen set

    std::optional<PendingUp> pendingUp_;
    bool settlePosted_ = false;  // a call that acts on the pending key-up is queued
    std::optional<SeenKey> seenKey_;
    bool loaded_ = false;
    bool forwardingKey_ = false;

    std::array<std::uint8_t, kTypeCount> messageTypes_{};  // status byte of each type button
    std::vector<HeldNote> heldNotes_;
    std::vector<PlayedKey> playedKeys_;  // on-screen keys down, the latest last
    int data1Offset_ = 0;
    int data2Offset_ = 0;
    bool ctrlHeld_ = false;  // Ctrl played the key last under the pointer; a key-up without modifiers lets go
    int lastPointerKey_ = 0;
    int lastPointerShift_ = 0;
    int currentIndex_ = 0;
    bool indexBoxHasFocus_ = false;
    bool sustainByAlt_ = false;

    std::unique_ptr<KeyUpWatch> keyUpWatch_;        // last: it goes before what it looks at
    std::unique_ptr<IncomingNotes> incomingNotes_;  // made when the first note arrives
};

}  // namespace zelk
