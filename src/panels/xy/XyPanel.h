// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The XY pad panel window (panels 6 and 7): eight pads, each driving two controllers (its X
// axis is controller index k, its Y axis k + 8), a tool strip that edits the selected pad and
// the whole panel, the Send Note-On frame, "Send Current CCs" and the three text exports.
// The controls are private; each has an object name (the member's name without its trailing
// underscore, arrays with the index appended: "pad3", "numberLabel12", "xCurveBox").
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/OuterSize.h"
#include "ui/PanelEnv.h"
#include "ui/PanelWidget.h"
#include "ui/TextFit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShortcut;

namespace zelk {

struct PanelRecord;
class XyPad;

class XyPanel : public PanelWidget {
    Q_OBJECT
public:
    XyPanel(int panelIndex, PanelEnv& env, QWidget* parent = nullptr);
    ~XyPanel() override;

    // PanelWindow
    int panelIndex() const override { return panelIndex_; }
    void loadFromRecord() override;
    void storeWindowState() override;

    // Per-window state, 16-bit as the panel keeps it. pressX/pressY/lastMoveX/lastMoveY have
    // room for nine pads; the pads use 0..7.
    struct State {
        std::int16_t selectedPad = 0;
        std::int16_t dragging = 0;  // -1 from a press until the release
        std::array<std::int16_t, 9> pressX{}, pressY{};
        std::array<std::int16_t, 9> lastMoveX{}, lastMoveY{};
    };
    const State& state() const { return state_; }
    bool created() const { return created_; }

    // Incoming MIDI (PanelWindow): a Control Change on the panel's channel for a pad's X or Y
    // controller moves that axis as the user would, sending nothing.
    void receiveControlChange(int channel, int controller, int value) override;
    // While a pad learns, the next Control Change on the panel's channel sets its X controller,
    // the next one with another number its Y controller (less the panel's offset; one the offset
    // cannot reach is refused with a message).
    bool learnControlChange(int channel, int controller) override;
    // "Learn Controller" in pad k's context menu; Esc or the item again stops it.
    void startLearning(int k);
    void stopLearning();
    int learningPad() const { return learningPad_; }  // -1: none
    bool learningY() const { return learningY_; }     // the X controller is learned already

    // Pad k (0..7).
    XyPad* pad(int k) const { return pads_[static_cast<std::size_t>(k)]; }

    // What pad k hands on of the pointer and the focus; x and y are in pad units.
    void padPressed(int k, Qt::MouseButton button, int shift, float x, float y);
    void padMoved(int k, Qt::MouseButtons buttons, int shift, float x, float y);
    void padReleased(int k, Qt::MouseButton button, int shift, float x, float y);
    void padFocused(int k);
    void padUnfocused(int k);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    PanelRecord& record();
    void buildPads();
    void buildToolStrip();
    void connectHandlers();
    void finishCreation();
    void fillFromRecord();
    void loadToolStrip(int k);
    void showAxisValues(int k, int xValue, int yValue);
    void setValueText(QLabel* label, const QString& text);
    void sendControlChange(int i, int value);
    void labelControllerNumbers();

    void sendTestNote();
    void sendCurrentControllers();
    void exportCcCall();
    void exportPFields();
    void exportValuesList();
    void storeCcOffset();
    void storeXControllerNumber();
    void storeYControllerNumber();
    void storeControllerNumber(QPlainTextEdit* box, int i);
    void storeChannel();

    std::array<XyPad*, 8> pads_{};
    // Controller numbers under the pads: 2k is pad k's X axis, 2k + 1 its Y axis.
    std::array<QLabel*, 16> numberLabels_{};
    // Under each pad: its axis values (a raw coordinate while pressed) and their scaled values.
    std::array<QLabel*, 8> xValueLabels_{}, yValueLabels_{}, xScaledLabels_{}, yScaledLabels_{};
    QWidget* toolStrip_ = nullptr;
    // The selected pad's settings.
    QPlainTextEdit* xControllerBox_ = nullptr;
    QPlainTextEdit* yControllerBox_ = nullptr;
    QPlainTextEdit* xCommentBox_ = nullptr;
    QPlainTextEdit* yCommentBox_ = nullptr;
    QLineEdit* xMinimumBox_ = nullptr;
    QLineEdit* xMaximumBox_ = nullptr;
    QLineEdit* yMinimumBox_ = nullptr;
    QLineEdit* yMaximumBox_ = nullptr;
    QLineEdit* xCurveBox_ = nullptr;  // exponent, or "Linear"
    QLineEdit* yCurveBox_ = nullptr;
    // The whole panel's.
    QLineEdit* ccOffsetBox_ = nullptr;
    QLineEdit* channelBox_ = nullptr;  // 1..16
    // The Send Note-On frame.
    QLineEdit* testNoteBox_ = nullptr;
    QLineEdit* testChannelBox_ = nullptr;  // 1..16
    QLineEdit* testVelocityBox_ = nullptr;
    QCheckBox* activateNoteBox_ = nullptr;
    QPushButton* sendCurrentButton_ = nullptr;
    QPushButton* ccCallButton_ = nullptr;
    QPushButton* pFieldsButton_ = nullptr;
    QPushButton* valuesListButton_ = nullptr;

    int panelIndex_;
    State state_;
    bool created_ = false;
    OuterSize outerSize_;  // stored outer size, set again once the frame is known
    LabelFit labelFit_;    // controller numbers and scaled values, in the panel's font

    // Incoming MIDI and learning.
    void moveAxisFromInput(int k, int i, int value);
    void installLearnMenus();
    void showLearnMenu(int k, const QPoint& globalPos);
    void showControllerNumber(int i);
    int learningPad_ = -1;
    bool learningY_ = false;
    QShortcut* learnEscape_ = nullptr;  // Esc while a pad learns
};

}  // namespace zelk
