#pragma once
// The keyboard panel (panel 8): 192 on-screen keys and the PC keys play programmable events
// from the setup's event table; the strip at the top edits that table and the PC-key map.
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/SetupRecord.h"
#include "ui/PanelEnv.h"
#include "ui/PanelWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelk {

class KeyButton;
class KeyUpWatch;

class KeyboardPanel : public QWidget, public PanelWindow, public PcKeySink {
public:
    static constexpr int kKeyCount = 192;
    static constexpr int kTypeCount = 7;
    static constexpr int kKeyUpGraceMs = 10;

    explicit KeyboardPanel(PanelEnv& env, QWidget* parent = nullptr);
    ~KeyboardPanel() override;

    // PanelWindow
    int panelIndex() const override;
    // Shows KbdSetBase in the index offset box (whose change handling stores it back).
    void loadFromRecord() override;
    QWidget* widget() override { return this; }

    // PcKeySink: every panel passes its keys here, also while this one is hidden. A key-up acts
    // kKeyUpGraceMs later, or at once when another key or a pointer event comes first, so that
    // a repeat sent as up-and-down together is seen as the repeat it is.
    void pcKeyDown(int keyCode, int shift) override;
    void pcKeyUp(int keyCode, int shift) override;

    // Sends event `index` with the data offsets added; an index outside the table sends nothing.
    void keyDown(int index, int shift);

    // The key-up of a held PC key may never come when another application takes the keyboard:
    // release everything PC keys hold (notes, the Ctrl-pressed key, the Alt sustain).
    void releasePcKeys();

    enum class Mode { Play, Edit, Show };
    Mode mode() const;

    // The controls, under the names the panel's handlers speak of.
    struct Controls {
        QWidget* Picture1 = nullptr;
        QGroupBox* Frame2 = nullptr;
        QGroupBox* Frame3 = nullptr;
        QGroupBox* Frame4 = nullptr;
        std::array<KeyButton*, kKeyCount> tasto{};
        std::array<QRadioButton*, kTypeCount> Option1{};
        std::array<QRadioButton*, 3> Option2{};
        std::array<QRadioButton*, 5> Option3{};
        QLineEdit* Text1 = nullptr;              // channel 1..16
        QLineEdit* Text2 = nullptr;              // data1
        QLineEdit* Text3 = nullptr;              // data2
        QLineEdit* Text4 = nullptr;              // key shortcut
        QLineEdit* Text5 = nullptr;              // data1 offset
        QLineEdit* Text6 = nullptr;              // data2 offset
        QLineEdit* Text7 = nullptr;              // index
        QLineEdit* Text8 = nullptr;              // index offset
        std::array<QPushButton*, 2> Command3{};  // "<", ">"
        QPushButton* Command1 = nullptr;         // test midi message
        QPushButton* Command2 = nullptr;         // apply values to current index
        QCheckBox* Check1 = nullptr;             // sustain
        QScrollBar* VScroll1 = nullptr;          // data1 offset
        QScrollBar* VScroll2 = nullptr;          // data2 offset
        std::array<QLabel*, 16> Label9{};        // first index of each octave
    };
    const Controls& controls() const { return ui_; }

    int data1Offset() const { return Data1Offset_; }
    int data2Offset() const { return Data2Offset_; }
    int curIndex() const { return CurIndex_; }
    bool isHeld(int chan, int data1) const;

    // Handlers of the on-screen keys (k = 0..191, shift = modifier state).
    void tastoMouseDown(int k, int shift);
    void tastoMouseUp(int k, int shift);
    void tastoMouseMove(int k, int shift);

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
    void connectHandlers();
    void Form_Load();
    void ensureLoaded() {
        if (!loaded_) Form_Load();
    }

    void flushKeyUp();
    void keyUpNow(int keyCode, int shift);
    bool holdsNote(int keyCode) const;
    bool releaseOwnNote(int keyCode);
    // The safety net for key-ups that land where no panel passes them on (a 14-bit slider, an
    // XY pad or box, the Copy Board, the main window): it sees every key event of the program,
    // and lets go of what the PC keys hold (a note, the Ctrl-played key, Alt's sustain) as that
    // key-up would have.
    friend class KeyUpWatch;
    void watchKey(const QEvent& event);
    void checkWatchedUps();
    bool keyUpLetsGo(int keyCode, int shift) const;
    void sendEvent(int status, int data1, int data2);
    void releaseEvent(int index);
    void showIndex(int index);
    void setIndexBox(int index);
    void showKeyInShortcutBox(int keyCode);
    void showModeKey(int keyCode);
    void setHeld(int chan, int data1, int data2, int keyCode);
    void clearHeld(int chan, int data1);

    void Text1_Change();
    void DataBox_Change(QLineEdit* box);
    void Text7_Change();
    void Text8_Change();
    void OffsetBox_Change(QLineEdit* box, QScrollBar* bar);
    void Check1_Click(bool ticked);
    void Command2_Click();
    void Command3_Click(int which);
    void Command1_MouseDown();
    void Command1_MouseUp();
    void testMessage(int type);
    void Option3_Click(int k);
    int selectedType() const;

    struct PendingUp {
        int keyCode;
        int shift;
    };

    PanelEnv& env_;
    Controls ui_;
    std::optional<PendingUp> pendingUp_;  // a key-up not yet acted on
    QTimer upTimer_;
    bool loaded_ = false;
    bool forwardingKey_ = false;

    std::array<std::uint8_t, kTypeCount> MsgTypes_{};
    std::vector<HeldNote> HeldNotes_;
    int Data1Offset_ = 0;
    int Data2Offset_ = 0;
    bool CtrlHeld_ = false;
    int LastKey_ = 0;
    int LastShift_ = 0;
    int CurIndex_ = 0;
    bool IndexBoxFocus_ = false;
    bool sustainByAlt_ = false;

    // Key-ups that would let go of something, seen anywhere in the program, each checked a grace
    // moment later: one that was not passed on here, and not followed by a key-down of the same
    // key, lets go of it.
    struct WatchedUp {
        int keyCode;
        int shift;
        std::chrono::steady_clock::time_point due;
        bool passedOn;
    };
    std::vector<WatchedUp> watchedUps_;
    QTimer watchTimer_;
    std::unique_ptr<KeyUpWatch> keyUpWatch_;  // last: it goes before what it looks at
};

}  // namespace zelk
