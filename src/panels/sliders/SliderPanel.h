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
#include "ui/PanelWindow.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelk {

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

class SliderPanel : public QWidget, public PanelWindow {
public:
    SliderPanel(int panelIndex, PanelEnv& env, QWidget* parent = nullptr);
    ~SliderPanel() override;

    int panelIndex() const override { return panelIndex_; }
    void loadFromRecord() override;
    void storeWindowState() override;
    void layoutPanel() override;
    void setToolStripVisible(bool visible) override;
    QWidget* widget() override { return this; }

    const SliderKind& kind() const { return kind_; }
    int selectedSlider() const { return selSlider_; }
    QScrollBar* slider(int i) const { return sliders_[static_cast<std::size_t>(i)]; }
    // Slider i's position, 0 at the bottom end up to the kind's maximum at the top.
    int position(int i) const;
    void setPosition(int i, int v);
    // Runs the window's loading if it has not run yet (first showing or first use).
    void ensureLoaded();

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelRecord& rec();
    int channel();  // the stored channel, held to 0..15 for the status byte

    void buildToolStrip();
    void buildSliders();
    void installKeyPreview();

    // Slider events.
    void VScroll1_Change(int i);
    void VScroll1_Scroll(int i);
    void VScroll1_GotFocus(int i);
    void showMoved(int i, int v);
    void sendController(int i, int v);  // one message, or the 14-bit pair with LastMsb

    // Box handlers.
    void Text11_LostFocus();
    void Text12_LostFocus();
    void Text1_LostFocus();
    void Text2_Change();
    void Text3_Change();
    void Text4_Change();
    void Text5_Change();
    void Text7_Change();
    void NoteOnCeck_Click();
    void Send_button_Click();
    void exportBlock(int which);

    void forwardKey(QKeyEvent* event, bool down);
    bool childHasFocus() const;

    const SliderKind& kind_;
    int panelIndex_;
    PanelEnv& env_;
    bool loaded_ = false;
    bool layingOut_ = false;
    int selSlider_ = 0;
    std::array<int, 32> lastMsb_{};  // 14-bit: msb last sent per slider, -1 none

    QWidget* strip_ = nullptr;  // SSPanel1
    QLineEdit* text11_ = nullptr;
    QLineEdit* text12_ = nullptr;  // 14-bit only
    QLineEdit* text6_ = nullptr;
    QPlainTextEdit* text3_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QLineEdit* text7_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text10_ = nullptr;
    QLineEdit* text8_ = nullptr;
    QLineEdit* text9_ = nullptr;
    QCheckBox* noteOnCeck_ = nullptr;
    QRadioButton* vie32_ = nullptr;   // 7-bit only
    QRadioButton* view64_ = nullptr;  // 7-bit only
    QFrame* line1_ = nullptr;
    QFrame* line2_ = nullptr;  // 7-bit only

    std::vector<QScrollBar*> sliders_;
    std::vector<QLabel*> numberLabels_;  // labl_ctlr_num
    std::vector<QLabel*> valueLabels_;   // Label1
    std::vector<int> pressValue_;        // position at the press of each thumb
    OuterSize outerSize_;                // stored outer size, set again once the frame is known
};

}  // namespace zelk
