#pragma once
// The XY pad panel window (panels 6 and 7): eight pads, each driving two controllers (its X
// axis is controller index k, its Y axis k + 8), a tool strip that edits the selected pad and
// the whole panel, the Send Note-On frame, "Send Current CCs" and the three text exports.
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/OuterSize.h"
#include "ui/PanelEnv.h"
#include "ui/PanelWindow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelk {

struct PanelRecord;
class XyPad;

class XyPanel : public QWidget, public PanelWindow {
    Q_OBJECT
public:
    XyPanel(int panelIndex, PanelEnv& env, QWidget* parent = nullptr);
    ~XyPanel() override;

    // PanelWindow
    int panelIndex() const override { return panelIndex_; }
    void loadFromRecord() override;
    void storeWindowState() override;
    QWidget* widget() override { return this; }

    // Per-window state, 16-bit as the panel keeps it. DownX/DownY/LastMoveX/LastMoveY have
    // room for nine pads; the pads use 0..7.
    struct State {
        std::int16_t SelPad = 0;
        std::int16_t Dragging = 0;  // -1 from a press until the release
        std::array<std::int16_t, 9> DownX{}, DownY{};
        std::array<std::int16_t, 9> LastMoveX{}, LastMoveY{};
    };
    const State& state() const { return st_; }
    bool created() const { return created_; }

    // Pad handlers; x and y are in pad units.
    void Picture1_MouseDown(int k, Qt::MouseButton button, int shift, float x, float y);
    void Picture1_MouseMove(int k, Qt::MouseButtons buttons, int shift, float x, float y);
    void Picture1_MouseUp(int k, Qt::MouseButton button, int shift, float x, float y);
    void Picture1_GotFocus(int k);
    void Picture1_LostFocus(int k);

    // The controls, under their designer names (also their object names).
    std::array<XyPad*, 8> Picture1{};
    std::array<QLabel*, 16> labl_ctlr_num{};
    std::array<QLabel*, 8> label1{}, Ylabel{}, ValoreX{}, ValoreY{};
    QWidget* SSPanel1 = nullptr;
    QPlainTextEdit* Text14 = nullptr;  // X controller number of the selected pad
    QPlainTextEdit* Text15 = nullptr;  // its Y controller number
    QPlainTextEdit* Text3 = nullptr;   // X comment
    QPlainTextEdit* Text13 = nullptr;  // Y comment
    QLineEdit* Text1 = nullptr;        // CC offset
    QLineEdit* Text2 = nullptr;        // channel 1..16
    QLineEdit* Text4 = nullptr;        // X-min
    QLineEdit* Text5 = nullptr;        // X-max
    QLineEdit* Text6 = nullptr;        // Y-min
    QLineEdit* Text11 = nullptr;       // Y-max
    QLineEdit* Text7 = nullptr;        // X exponent
    QLineEdit* Text12 = nullptr;       // Y exponent
    QLineEdit* Text8 = nullptr;        // Send Note-On: note
    QLineEdit* Text10 = nullptr;       // Send Note-On: channel 1..16
    QLineEdit* Text9 = nullptr;        // Send Note-On: velocity
    QCheckBox* NoteOnCeck = nullptr;   // "Activate Note"
    QPushButton* Send_button = nullptr;
    QPushButton* ccCallButton = nullptr;
    QPushButton* PfieldButton = nullptr;
    QPushButton* ValuesList_button = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    PanelRecord& rec();
    void buildPads();
    void buildToolStrip();
    void connectHandlers();
    void Form_Load();
    void fillFromRecord();
    void loadToolStrip(int k);
    void showAxes(int k, int X, int Y);
    void setAxisText(QLabel* l, const QString& t);
    void sendCC(int i, int v);
    void labelControllerNumbers();

    void NoteOnCeck_Click();
    void Send_button_Click();
    void ccCallButton_Click();
    void PfieldButton_Click();
    void ValuesList_button_Click();
    void Text1_LostFocus();
    void Text14_LostFocus();
    void Text15_LostFocus();
    void ctlrBoxLostFocus(QPlainTextEdit* box, int i);
    void Text2_Change();

    int panelIndex_;
    PanelEnv& env_;
    State st_;
    bool created_ = false;
    OuterSize outerSize_;  // stored outer size, set again once the frame is known
};

}  // namespace zelk
