// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The slider panel window, one implementation for both kinds: seven-bit panels (64 sliders sending
// one 7-bit Control Change each, panels 0..3) and fourteen-bit panels (32 sliders sending an msb/lsb pair,
// panels 4 and 5). A tool strip edits the selected slider and the panel's channel and offset.
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "model/SetupRecord.h"
#include "ui/OuterSize.h"
#include "ui/PanelEnv.h"
#include "ui/PanelWidget.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShortcut;

namespace zelk {

class SliderBank;

// What differs between the two kinds.
struct SliderKind {
    bool fourteenBit = false;
    int count = 64;          // sliders
    int maxPosition = 127;   // top end of a slider
    double fullScale = 0.0;  // kInverse127 or kInverse16383
    int widthCap = 10200;    // twips; a wider window snaps back
    int designWidth = 10020, designHeight = 7680;

    static const SliderKind& sevenBit();
    static const SliderKind& fourteen();
    static const SliderKind& forPanel(int panelIndex);
};

class SliderPanel : public PanelWidget {
public:
    SliderPanel(int panelIndex, PanelEnv& env, QWidget* parent = nullptr);
    ~SliderPanel() override;

    int panelIndex() const override { return panelIndex_; }
    void loadFromRecord() override;
    void storeWindowState() override;
    void layoutPanel() override;
    void setToolStripVisible(bool visible) override;

    const SliderKind& kind() const { return kind_; }
    int selectedSlider() const { return selectedSlider_; }
    // The drawn bank of sliders (objectName "sliderBank"); a bar's own value runs downwards.
    SliderBank& bank() const { return *bank_; }
    // Slider i's position, 0 at the bottom end up to the kind's maximum at the top.
    int position(int i) const;
    void setPosition(int i, int v);
    // Runs the window's loading if it has not run yet (first showing or first use).
    void ensureLoaded();

    void setVisible(bool visible) override;

    // Incoming MIDI (PanelWindow): a Control Change on the panel's channel for a slider's
    // controller moves that slider as the user would, sending nothing; a 14-bit slider takes its
    // msb (and keeps it as the last msb sent) and its lsb each on its own.
    void receiveControlChange(int channel, int controller, int value) override;
    // While a slider learns, the next Control Change on the panel's channel sets its controller
    // number (less the panel's offset; one the offset cannot reach is refused with a message).
    bool learnControlChange(int channel, int controller) override;
    // "Learn Controller" in slider i's context menu; Esc or the item again stops it.
    void startLearning(int i);
    void stopLearning();
    int learningSlider() const { return learningSlider_; }  // -1: none

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The Copy Board blocks the export buttons append.
    enum class ExportBlock { CcCall, PFields, ValuesList };

    PanelRecord& panelRecord();
    int channel();  // the stored channel, held to 0..15 for the status byte

    void buildToolStrip();
    void buildSliders();
    void installKeyPreview();

    // Slider events.
    void sliderSettled(int i);  // a new position from a step, a page, a key, the loading or a thumb let go elsewhere
    void sliderDragged(int i);  // each position the thumb passes while it is held
    void selectSlider(int i);   // the slider took the focus: the tool strip shows its settings
    void showPosition(int i, int v);
    void showControllerNumber(int i);
    QString sliderName(int i);          // for assistive technology: controller number and comment
    void sendController(int i, int v);  // one message, or the 14-bit pair (msb only when it changed)

    // Tool strip handlers. Each store function copies its box into the record, for the selected
    // slider or the whole panel.
    void storeControllerNumber();
    void storeLsbControllerNumber();
    void storeCcOffset();
    void storeChannel();
    void storeComment();
    void storeMinimum();
    void storeMaximum();
    void storeCurve();
    void sendTestNote();
    void sendCurrentControllers();
    void exportBlock(ExportBlock block);

    void forwardKey(QKeyEvent* event, bool down);
    bool childHasFocus() const;

    const SliderKind& kind_;
    int panelIndex_;
    bool loaded_ = false;
    bool layingOut_ = false;
    int selectedSlider_ = 0;
    std::array<int, 32> lastMsb_{};  // 14-bit: msb last sent per slider, -1 none

    QWidget* toolStrip_ = nullptr;
    QLineEdit* controllerBox_ = nullptr;     // the selected slider's controller (the msb one on 14-bit panels)
    QLineEdit* lsbControllerBox_ = nullptr;  // 14-bit only
    QLineEdit* currentValueBox_ = nullptr;
    QPlainTextEdit* commentBox_ = nullptr;
    QLineEdit* minimumBox_ = nullptr;
    QLineEdit* maximumBox_ = nullptr;
    QLineEdit* curveBox_ = nullptr;
    QLineEdit* channelBox_ = nullptr;
    QLineEdit* ccOffsetBox_ = nullptr;
    QLineEdit* noteChannelBox_ = nullptr;
    QLineEdit* noteNumberBox_ = nullptr;
    QLineEdit* noteVelocityBox_ = nullptr;
    QCheckBox* activateNoteBox_ = nullptr;
    QRadioButton* view32Button_ = nullptr;  // 7-bit only
    QRadioButton* view64Button_ = nullptr;  // 7-bit only
    QFrame* centreDivider_ = nullptr;       // between the left and right halves of the sliders
    QFrame* rowDivider_ = nullptr;          // 7-bit only: between the two rows

    SliderBank* bank_ = nullptr;  // the sliders with their controller numbers and positions
    OuterSize outerSize_;         // stored outer size, set again once the frame is known

    // Incoming MIDI and learning.
    void moveFromInput(int i, int v);
    void showLearnMenu(int i, const QPoint& globalPos);
    int learningSlider_ = -1;
    QShortcut* learnEscape_ = nullptr;  // Esc while a slider learns
};

}  // namespace zelk
