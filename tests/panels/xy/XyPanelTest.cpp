// SPDX-License-Identifier: GPL-3.0-or-later
// The XY pad panel driven through its real widgets: pointer on the pads with QTest, the
// tool strip's boxes and buttons, and the MIDI bytes that leave through the recording service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/SetupDefaults.h"
#include "panels/xy/XyPad.h"
#include "panels/xy/XyPanel.h"
#include "shell/PanelFactory.h"
#include "support/FakeEnv.h"

namespace zelk {
namespace {

using Msgs = std::vector<std::array<int, 3>>;
using zelk::test::TestEnv;

// Panel 6 is the first XY panel and panel 7 the second, whose captions are "XYin  1" and "XYin  2"
// in the later tests.
constexpr int kPanelIndex = 6;

// The XY panel as the default setup leaves it.
void xyDefaults(PanelRecord& r) { r = defaultSetup().Panels[kPanelIndex]; }

// Reads a fixture under ZELK_TEST_DATA, or under tests/data relative to the working directory. It
// opens in binary mode so the CRLF line ends of the exports survive the comparison. A missing file
// records a failure and returns empty text.
std::string fixture(const std::string& name) {
    const char* dir = std::getenv("ZELK_TEST_DATA");
    std::ifstream in(std::string(dir ? dir : "tests/data") + "/xy/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string str(const QLabel* l) { return l->text().toStdString(); }
std::string str(const QLineEdit* e) { return e->text().toStdString(); }
std::string str(const QPlainTextEdit* e) { return e->toPlainText().toStdString(); }

// A control of a panel by its object name; the test fails when the panel has none.
template <class T>
T* control(const QWidget& panel, const QString& name) {
    // findChild searches the whole widget tree, so a control nested inside the tool strip is found
    // by its object name alone.
    T* c = panel.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << "no control " << name.toStdString();
    return c;
}
// Label n belongs to pad n / 2: even numbers are X and odd numbers are Y, so 10 is pad 5's X.
QLabel* numberLabelOf(const QWidget& panel, int n) {
    return control<QLabel>(panel, QStringLiteral("numberLabel%1").arg(n));
}
QLabel* xValueLabelOf(const QWidget& panel, int k) {
    return control<QLabel>(panel, QStringLiteral("xValueLabel%1").arg(k));
}

class XyPanelTest : public ::testing::Test {
protected:
    // The record is reset before the panel is built, because the panel reads it. The window must
    // be active because pads load the tool strip when they take focus. Messages sent while showing
    // are cleared so each test starts from none.
    void SetUp() override {
        xyDefaults(record());
        w = std::make_unique<XyPanel>(kPanelIndex, te.env);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        te.midi.clear();
    }

    // The panel edits this record in the shared state; in it, pad k's X settings are at index k
    // and its Y settings at k + 8.
    PanelRecord& record() { return te.state.panel(kPanelIndex); }
    XyPad* pad(int k) { return w->pad(k); }
    QLineEdit* lineBox(const char* name) { return control<QLineEdit>(*w, QString::fromLatin1(name)); }
    QPlainTextEdit* textBox(const char* name) { return control<QPlainTextEdit>(*w, QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return control<QPushButton>(*w, QString::fromLatin1(name)); }
    QCheckBox* activateNoteBox() { return control<QCheckBox>(*w, QStringLiteral("activateNoteBox")); }
    QLabel* numberLabel(int n) { return numberLabelOf(*w, n); }
    QLabel* xValueLabel(int k) { return xValueLabelOf(*w, k); }
    QLabel* yValueLabel(int k) { return control<QLabel>(*w, QStringLiteral("yValueLabel%1").arg(k)); }
    QLabel* xScaledLabel(int k) { return control<QLabel>(*w, QStringLiteral("xScaledLabel%1").arg(k)); }
    QLabel* yScaledLabel(int k) { return control<QLabel>(*w, QStringLiteral("yScaledLabel%1").arg(k)); }
    // Widget position of the interior pixel (px, py) of a pad.
    static QPoint at(int px, int py) { return {2 + px, 2 + py}; }

    void press(int k, QPoint p) { QTest::mousePress(pad(k), Qt::LeftButton, {}, p); }
    void move(int k, QPoint p) { QTest::mouseMove(pad(k), p); }
    void release(int k, QPoint p) { QTest::mouseRelease(pad(k), Qt::LeftButton, {}, p); }
    // The first point is both pressed and moved to, and then every point is moved to in turn. A
    // single-point drag therefore sends its move and then the release's two messages.
    void drag(int k, std::initializer_list<QPoint> path) {
        press(k, *path.begin());
        for (QPoint p : path) move(k, p);
        release(k, *(path.end() - 1));
    }
    Msgs sent() const { return te.midi.messages(); }
    // Returns what was sent so far and empties the recorder, so the next check sees only new
    // messages.
    Msgs take() {
        Msgs m = sent();
        te.midi.clear();
        return m;
    }
    // The options live in the shared environment and are read at each event, so a change takes
    // effect mid-test without rebuilding the panel.
    void setOptions(bool update, bool always, bool autoNote = false) {
        te.options.update = update;
        te.options.always = always;
        te.options.autoNoteOn = autoNote;
    }
    // Types into a box the way a user does: focus it, replace its text, leave it for pad 7.
    void typeInto(QLineEdit* box, const QString& t) {
        // The box keeps the focus afterwards, so boxes that store only when left need the focus
        // moved elsewhere before their effect shows.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, t);
    }
    // keyClicks replaces the selection in the plain-text box too, so the old text is gone before
    // the new characters arrive.
    void retype(QPlainTextEdit* box, const QString& t) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, t);
    }

    TestEnv te;
    std::unique_ptr<XyPanel> w;
};

// ---- Pad model and mapping ----

TEST_F(XyPanelTest, WorkedExampleDragInPadThree) {
    // With both options on, labels follow the moves. Pixel 64 is 64.504 units and rounds to 65;
    // pixel 100 is 100.787 and rounds to 101. Pad 3 sends on controllers 6 and 7.
    setOptions(true, true);
    press(3, at(20, 20));
    EXPECT_TRUE(take().empty()) << "a press sends nothing";
    move(3, at(64, 100));
    EXPECT_EQ(take(), (Msgs{{0xB0, 6, 65}, {0xB0, 7, 101}}));
    release(3, at(64, 100));
    EXPECT_EQ(take(), (Msgs{{0xB0, 6, 65}, {0xB0, 7, 101}})) << "the release sends both axes";
    EXPECT_EQ(str(xValueLabel(3)), " 65");
    EXPECT_EQ(str(yValueLabel(3)), " 101");
    EXPECT_EQ(str(xScaledLabel(3)), "0.511811");
    EXPECT_EQ(str(yScaledLabel(3)), "0.7952756");
    EXPECT_EQ(record().values[3], 65);
    EXPECT_EQ(record().values[11], 101);

    // The X exponent box curves the X value only.
    lineBox("xCurveBox")->setText("0.5");
    // The single-point drag re-sends and redraws both axes with the new X curve.
    drag(3, {at(20, 20), at(64, 100)});
    EXPECT_EQ(str(xScaledLabel(3)), "0.4258389");
    EXPECT_EQ(str(yScaledLabel(3)), "0.7952756");
    // And the Y box the Y value only.
    lineBox("xCurveBox")->setText("Linear");
    // Setting xCurveBox back to "Linear" keeps the earlier curve from leaking into the Y check.
    lineBox("yCurveBox")->setText("0.5");
    drag(3, {at(20, 20), at(64, 100)});
    EXPECT_EQ(str(xScaledLabel(3)), "0.511811");
    EXPECT_EQ(str(yScaledLabel(3)), "0.7354088");
}

// Where a drag on pad 0 ends, with the X and Y values its release must send.
struct EdgeCase {
    QPoint to;  // interior pixel the pointer ends at (may lie outside the pad)
    int x, y;
};

class XyPadEdges : public XyPanelTest, public ::testing::WithParamInterface<EdgeCase> {};

// The release's X and Y messages are the last two sent. No data byte may pass 127, and the record
// and cross-hair must hold the same clamped values as the messages.
TEST_P(XyPadEdges, ValuesStopAtTheEdges) {
    setOptions(true, true);
    const EdgeCase c = GetParam();
    press(0, at(60, 60));
    move(0, at(c.to.x(), c.to.y()));
    release(0, at(c.to.x(), c.to.y()));
    const Msgs m = sent();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2], (std::array<int, 3>{0xB0, 0, c.x}));
    EXPECT_EQ(m[m.size() - 1], (std::array<int, 3>{0xB0, 1, c.y}));
    for (const auto& msg : m) EXPECT_LE(msg[2], 127);
    EXPECT_EQ(record().values[0], c.x);
    EXPECT_EQ(record().values[8], c.y);
    // The cross-hair stays on the pad's edge.
    EXPECT_EQ(pad(0)->crossX(), float(c.x));
    EXPECT_EQ(pad(0)->crossY(), float(c.y));
}

// Pixel 126 is 126.99 units and rounds to 127; pixel 64 gives 65 as in the worked example. Points
// far outside stop at 0 or 127 on each axis separately.
INSTANTIATE_TEST_SUITE_P(Pixels, XyPadEdges,
                         ::testing::Values(EdgeCase{{0, 0}, 0, 0}, EdgeCase{{126, 126}, 127, 127},
                                           EdgeCase{{63, 64}, 63, 65}, EdgeCase{{400, 500}, 127, 127},
                                           EdgeCase{{-300, -40}, 0, 0}, EdgeCase{{200, -20}, 127, 0},
                                           EdgeCase{{-3, 129}, 0, 127}));

TEST_F(XyPanelTest, CcOffsetMovesBothAxesAndTheirLabels) {
    // The offset box stores only when left, which is why the record still reads 0 until pad 0
    // takes the focus.
    typeInto(lineBox("ccOffsetBox"), "10");
    EXPECT_EQ(record().cc_offset, 0) << "the offset applies when the box is left";
    pad(0)->setFocus();
    EXPECT_EQ(record().cc_offset, 10);
    EXPECT_EQ(str(numberLabel(0)), " 10");
    EXPECT_EQ(str(numberLabel(1)), " 11");
    EXPECT_EQ(str(numberLabel(15)), " 25");
    te.midi.clear();
    // Pixels 10 and 20 round to 10 and 20 units, and the offset moves pad 0's controllers 0 and 1
    // to 10 and 11.
    drag(0, {at(10, 20)});
    EXPECT_EQ(sent().back(), (std::array<int, 3>{0xB0, 11, 20}));
    EXPECT_EQ(sent()[sent().size() - 2], (std::array<int, 3>{0xB0, 10, 10}));
}

// Minimum 2 and maximum −2: value 0 shows 2 and value 127 shows −2, with no swap of the ends.
TEST_F(XyPanelTest, DownwardRangeShowsDownwardValues) {
    record().min_val[0] = 2;
    record().max_val[0] = -2;
    drag(0, {at(0, 0)});
    EXPECT_EQ(str(xScaledLabel(0)), "2.");
    drag(0, {at(126, 0)});
    EXPECT_EQ(str(xScaledLabel(0)), "-2.");
}

// ---- Pointer interaction ----

class XyAutoNote : public XyPanelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(XyAutoNote, ClickWithoutMovementSendsXThenYAtRelease) {
    // The second option is off, so only the release sends. chan 2 is shown as "3" and gives status
    // 0xB2. Pad 5 uses controllers 10 and 11.
    setOptions(true, false, GetParam());
    record().chan = 2;
    w->loadFromRecord();  // channel box "3"
    ASSERT_EQ(record().chan, 2);
    te.midi.clear();
    press(5, at(10, 20));
    EXPECT_TRUE(sent().empty());
    release(5, at(10, 20));
    const Msgs ccs{{0xB2, 10, 10}, {0xB2, 11, 20}};
    // With the auto note on, note 60 at velocity 64 opens before the two controllers and closes
    // after them on the same channel.
    if (GetParam())
        EXPECT_EQ(sent(), (Msgs{{0x92, 60, 64}, ccs[0], ccs[1], {0x82, 60, 0}}));
    else
        EXPECT_EQ(sent(), ccs);
}

INSTANTIATE_TEST_SUITE_P(AutoNote, XyAutoNote, ::testing::Bool());

TEST_F(XyPanelTest, HorizontalDragSendsOnlyX) {
    // The move to the press point sets the baseline, and take discards it. Afterwards, only values
    // that differ from the last move are sent.
    press(1, at(10, 50));
    move(1, at(10, 50));
    take();
    // Pixels 20, 30, 31 and 40 round to the same unit values; Y stays 50, so only controller 2
    // changes.
    for (int x : {20, 30, 31, 40}) move(1, at(x, 50));
    EXPECT_EQ(take(), (Msgs{{0xB0, 2, 20}, {0xB0, 2, 30}, {0xB0, 2, 31}, {0xB0, 2, 40}}));
    move(1, at(40, 50));  // holding still sends nothing
    EXPECT_TRUE(take().empty());
    release(1, at(40, 50));
    EXPECT_EQ(take(), (Msgs{{0xB0, 2, 40}, {0xB0, 3, 50}}));
}

TEST_F(XyPanelTest, FirstMoveOfADragComparesWithTheLastMoveOfThePrevious) {
    // Each pad remembers its last move past the release. A later drag compares its first move with
    // that, not with the press.
    drag(2, {at(5, 5), at(30, 40)});
    const auto& st = w->state();
    EXPECT_EQ(st.lastMoveX[2], 30);
    EXPECT_EQ(st.lastMoveY[2], 40);
    take();
    press(2, at(100, 100));
    // Pixel 100 is 100.787 units and the press keeps it rounded as 101.
    EXPECT_EQ(st.pressX[2], 101);
    EXPECT_EQ(st.pressY[2], 101);
    EXPECT_EQ(st.lastMoveX[2], 30) << "a press leaves the last move alone";
    move(2, at(30, 40));
    EXPECT_TRUE(take().empty()) << "same values as the previous drag's last move";
    move(2, at(31, 40));
    EXPECT_EQ(take(), (Msgs{{0xB0, 4, 31}}));
    release(2, at(31, 40));
    EXPECT_EQ(w->state().dragging, 0);
    take();
    // Another pad keeps its own last move.
    drag(3, {at(30, 40)});
    EXPECT_EQ(take().front(), (std::array<int, 3>{0xB0, 6, 30}));
}

TEST_F(XyPanelTest, MovesWithoutAPressSendAndDrawNothing) {
    // The event is built by hand with no button held, which a mouse move between press and release
    // never has.
    QMouseEvent me(QEvent::MouseMove, QPointF(at(50, 50)), pad(4)->mapToGlobal(QPointF(at(50, 50))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pad(4), &me);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(pad(4)->crossX(), 0.0f);
    EXPECT_EQ(str(xValueLabel(4)), " 0");
}

// update and always are the two options. The other fields are what the test expects: whether
// labels follow a move, and whether they change at the release.
struct OptionCase {
    bool update, always;
    bool labelsFollowMove, updatedAtRelease;
};

class XyOptions : public XyPanelTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(XyOptions, DisplayFollowsTheOptionsAndMessagesDoNot) {
    const OptionCase c = GetParam();
    // Rows show labels follow a move only when both options are on, and change at the release
    // whenever update is on. The messages are the same for all four rows.
    setOptions(c.update, c.always);
    press(6, at(63, 63));
    // The press shows the raw point, not rounded, and puts the cross-hair on it.
    EXPECT_EQ(str(xValueLabel(6)), " 63.49606");
    EXPECT_EQ(str(yValueLabel(6)), " 63.49606");
    EXPECT_EQ(str(xScaledLabel(6)), "0.") << "a press leaves the scaled values alone";
    EXPECT_FLOAT_EQ(pad(6)->crossX(), 63.49606f);
    EXPECT_EQ(w->state().selectedPad, 6);
    EXPECT_EQ(w->state().dragging, -1);

    // Pixel 90 becomes 91 units and pixel 10 becomes 10, whose scaled value is 10/127 = 0.0787402.
    move(6, at(90, 10));
    EXPECT_EQ(str(xValueLabel(6)), c.labelsFollowMove ? " 91" : " 63.49606");
    EXPECT_EQ(str(yScaledLabel(6)), c.labelsFollowMove ? "0.0787402" : "0.");
    EXPECT_FLOAT_EQ(pad(6)->crossX(), c.labelsFollowMove ? 91.0f : 63.49606f);

    // Pixels 100 and 20 give 101 and 20 units, and 101/127 = 0.7952756. Pad 6 sends on controllers
    // 12 and 13.
    release(6, at(100, 20));
    EXPECT_EQ(str(xValueLabel(6)), c.updatedAtRelease ? " 101" : " 63.49606");
    EXPECT_EQ(str(yValueLabel(6)), c.updatedAtRelease ? " 20" : " 63.49606");
    EXPECT_EQ(str(xScaledLabel(6)), c.updatedAtRelease ? "0.7952756" : "0.");
    // Whatever the options, the cross-hair ends at the release point.
    EXPECT_EQ(pad(6)->crossX(), 101.0f);
    EXPECT_EQ(pad(6)->crossY(), 20.0f);
    EXPECT_EQ(sent(), (Msgs{{0xB0, 12, 91}, {0xB0, 13, 10}, {0xB0, 12, 101}, {0xB0, 13, 20}}));
}

INSTANTIATE_TEST_SUITE_P(States, XyOptions,
                         ::testing::Values(OptionCase{false, false, false, false},
                                           OptionCase{false, true, false, false}, OptionCase{true, true, true, true},
                                           OptionCase{true, false, false, true}));

// What is on screen: the cross-hair column and row in the pad's interior, from state.
TEST_F(XyPanelTest, PadShowsOneCrossHairWhereTheStepsLeaveIt) {
    // Update on and always off: the cross-hair stays put during moves and jumps at the release.
    setOptions(true, false);
    // A column counts as cross-hair only if it has the line colour at two separate rows, and a row
    // only if it has it at two separate columns. A single coloured dot therefore does not count.
    auto crossAt = [&](int k) {
        const QImage img = pad(k)->grab().toImage();
        const QColor line = pad(k)->crossHairColor();
        std::vector<int> cols, rows;
        for (int x = 0; x < 127; ++x)
            if (img.pixelColor(2 + x, 2 + 64) == line && img.pixelColor(2 + x, 2 + 10) == line) cols.push_back(x);
        for (int y = 0; y < 127; ++y)
            if (img.pixelColor(2 + 5, 2 + y) == line && img.pixelColor(2 + 120, 2 + y) == line) rows.push_back(y);
        return std::make_pair(cols, rows);
    };
    press(7, at(20, 30));
    EXPECT_EQ(crossAt(7), std::make_pair(std::vector<int>{20}, std::vector<int>{30}));
    move(7, at(80, 90));
    EXPECT_EQ(crossAt(7), std::make_pair(std::vector<int>{20}, std::vector<int>{30})) << "not under 'Always'";
    release(7, at(80, 90));
    // The release left values 81 and 91, and the drawing puts them back at pixels 80 and 90.
    // 81·127/128 ≈ 80.4 and 91·127/128 ≈ 90.3 both round down, the inverse of padCoordinate.
    const auto end = crossAt(7);  // 81 and 91 in pad units
    EXPECT_EQ(end, std::make_pair(std::vector<int>{80}, std::vector<int>{90}));
    // The focused pad has its own background, the others the button face.
    EXPECT_NE(pad(7)->background(), pad(7)->palette().color(QPalette::Button));
    EXPECT_EQ(pad(7)->grab().toImage().pixelColor(2 + 3, 2 + 3), pad(7)->background());
    EXPECT_EQ(pad(0)->grab().toImage().pixelColor(2 + 3, 2 + 3), pad(0)->palette().color(QPalette::Button));
}

TEST_F(XyPanelTest, FocusSelectsAndLoadsTheToolStripOnlyWithUpdateOption) {
    PanelRecord& r = record();
    r.ctlr[2] = 40;
    r.ctlr[10] = 41;
    r.comments[2] = "cut\r\noff";
    r.comments[10] = "res";
    r.min_val[2] = 20;
    r.max_val[2] = 20000;
    r.min_val[10] = -1;
    r.max_val[10] = 0.25f;
    r.curve[2] = 0.3f;
    r.curve[10] = 0;
    // A tab focus selects pad 2 and fills every box from indices 2 and 10. The comment's CRLF
    // shows as a single line break, a curve of 0 shows "Linear", and whole numbers end in a
    // period.
    pad(2)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w->state().selectedPad, 2);
    EXPECT_EQ(str(textBox("xControllerBox")), "40");
    EXPECT_EQ(str(textBox("yControllerBox")), "41");
    EXPECT_EQ(str(textBox("xCommentBox")), "cut\noff");
    EXPECT_EQ(str(textBox("yCommentBox")), "res");
    EXPECT_EQ(str(lineBox("xMinimumBox")), "20.");
    EXPECT_EQ(str(lineBox("xMaximumBox")), "20000.");
    EXPECT_EQ(str(lineBox("yMinimumBox")), "-1.");
    EXPECT_EQ(str(lineBox("yMaximumBox")), "0.25");
    EXPECT_EQ(str(lineBox("xCurveBox")), "0.3");
    EXPECT_EQ(str(lineBox("yCurveBox")), "Linear");
    // Loading wrote everything straight back, unchanged.
    EXPECT_EQ(r.comments[2], "cut\r\noff");
    EXPECT_EQ(r.curve[2], 0.3f);
    EXPECT_EQ(r.max_val[2], 20000.0f);
    EXPECT_TRUE(pad(2)->focusedLook());

    // Option off: a press selects pad 5 but the boxes keep pad 2's settings, and leaving
    // the X CC box writes what it shows into pad 5.
    setOptions(false, false);
    press(5, at(1, 1));
    release(5, at(1, 1));
    EXPECT_EQ(w->state().selectedPad, 5);
    EXPECT_FALSE(pad(2)->focusedLook());
    EXPECT_EQ(str(textBox("xControllerBox")), "40");
    textBox("xControllerBox")->setFocus();
    pad(5)->setFocus();
    EXPECT_EQ(r.ctlr[5], 40);
    EXPECT_EQ(str(numberLabel(10)), " 40");
}

TEST_F(XyPanelTest, RawPressCoordinatesShowTheirLeadingDigits) {
    // The raw coordinates are wider than their label: what shows is their start, never a
    // middle part that reads as another number; a whole number afterwards is centred again.
    setOptions(false, false);
    press(3, at(64, 100));
    release(3, at(64, 100));
    for (const QLabel* l : {xValueLabel(3), yValueLabel(3)}) {
        // A text wider than its label must be left-aligned, so the leading digits show and not a
        // middle part.
        const bool fits = l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width();
        EXPECT_TRUE(fits || (l->alignment() & Qt::AlignLeft)) << str(l);
    }
    EXPECT_EQ(str(xValueLabel(3)), " 64.50394");
    EXPECT_EQ(str(yValueLabel(3)), " 100.7874");
    // Turning update on lets the next release write the rounded value, which returns to centred
    // alignment in the window's font.
    setOptions(true, false);
    drag(3, {at(64, 100)});
    EXPECT_EQ(str(xValueLabel(3)), " 65");
    EXPECT_TRUE(xValueLabel(3)->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(xValueLabel(3)->font(), w->font());
}

// ---- Send Note-On frame and Send Current CCs ----

struct NoteCase {
    // The texts typed into the note frame, the texts expected back, and the status low nibble and
    // data bytes expected in both messages.
    const char *chan, *note, *vel;
    const char *chanAfter, *noteAfter, *velAfter;  // a number held within the range shows as sent
    int status, data1, data2;
};

class XyActivateNote : public XyPanelTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(XyActivateNote, ChecksSendNoteOnAndUncheckNoteOffWithTheFrameVelocity) {
    const NoteCase c = GetParam();
    // The frame's channel is independent of record().chan: 9 here never reaches the messages.
    record().chan = 9;  // the frame's channel is its own
    lineBox("testChannelBox")->setText(c.chan);
    lineBox("testNoteBox")->setText(c.note);
    lineBox("testVelocityBox")->setText(c.vel);
    te.midi.clear();
    // Checking sends note-on and unchecking sends note-off, both carrying the frame's velocity,
    // not 0. The record keeps channel, note and velocity.
    QTest::mouseClick(activateNoteBox(), Qt::LeftButton);
    ASSERT_TRUE(activateNoteBox()->isChecked());
    EXPECT_EQ(str(lineBox("testChannelBox")), c.chanAfter);
    EXPECT_EQ(str(lineBox("testNoteBox")), c.noteAfter);
    EXPECT_EQ(str(lineBox("testVelocityBox")), c.velAfter);
    QTest::mouseClick(activateNoteBox(), Qt::LeftButton);
    EXPECT_EQ(sent(), (Msgs{{0x90 + c.status, c.data1, c.data2}, {0x80 + c.status, c.data1, c.data2}}));
    EXPECT_EQ(record().note_chan, c.status);
    EXPECT_EQ(record().note_num, c.data1);
    EXPECT_EQ(record().note_vel, c.data2);
}

// The rows show the channel box is 1-based and held to 1..16, with empty and non-numbers read as
// 1. Note and velocity are held to 0..127, and "61.5" rounds to 62. A box keeps its typed text
// when it is inside the range and otherwise shows the held number.
INSTANTIATE_TEST_SUITE_P(Boxes, XyActivateNote,
                         ::testing::Values(NoteCase{"1", "60", "96", "1", "60", "96", 0, 60, 96},
                                           NoteCase{"3", "64", "100", "3", "64", "100", 2, 64, 100},
                                           NoteCase{"0", "60", "96", "1", "60", "96", 0, 60, 96},
                                           NoteCase{"17", "60", "96", "16", "60", "96", 15, 60, 96},
                                           NoteCase{"", "60", "96", "1", "60", "96", 0, 60, 96},
                                           NoteCase{"abc", "60", "96", "1", "60", "96", 0, 60, 96},
                                           NoteCase{"2.5", "61.5", "9", "2.5", "61.5", "9", 2, 62, 9},
                                           NoteCase{"1", "200", "-5", "1", "127", "0", 0, 127, 0},
                                           NoteCase{"1", "60", "300", "1", "60", "127", 0, 60, 127}));

// Pads are sent in order, X then Y, from values[k] and values[k + 8] on controllers 2k and 2k + 1.
TEST_F(XyPanelTest, SendCurrentCcsGoesThroughThePadsInOrder) {
    // Defaults: sixteen zeros on controllers 0..15.
    QTest::mouseClick(button("sendCurrentButton"), Qt::LeftButton);
    Msgs expected;
    for (int cc = 0; cc < 16; ++cc) expected.push_back({0xB0, cc, 0});
    EXPECT_EQ(take(), expected);

    for (int i = 0; i < 16; ++i) record().values[i] = static_cast<std::int16_t>(100 + i);
    // With the auto note on, the sixteen controllers are wrapped in note 60 at velocity 64 and its
    // note-off.
    setOptions(true, false, true);
    QTest::mouseClick(button("sendCurrentButton"), Qt::LeftButton);
    expected = {{0x90, 60, 64}};
    for (int k = 0; k < 8; ++k) {
        expected.push_back({0xB0, 2 * k, 100 + k});
        expected.push_back({0xB0, 2 * k + 1, 108 + k});
    }
    expected.push_back({0x80, 60, 0});
    EXPECT_EQ(take(), expected);
}

// Handlers that run inside the yields: the release keeps what it computed, Send Current
// CCs reads each pad when its turn comes.
TEST_F(XyPanelTest, YieldsLetQueuedHandlersRunInBetween) {
    // The queued change runs during the release's yields, after the release has computed its
    // values. The messages carry 10, but the record ends at 99.
    setOptions(true, false, true);
    press(0, at(10, 20));
    QMetaObject::invokeMethod(
        w.get(), [this] { record().values[0] = 99; }, Qt::QueuedConnection);
    release(0, at(10, 20));
    EXPECT_EQ(sent(), (Msgs{{0x90, 60, 64}, {0xB0, 0, 10}, {0xB0, 1, 20}, {0x80, 60, 0}}));
    EXPECT_EQ(record().values[0], 99);
    take();
    // Send Current CCs reads each pad only when its turn comes, so the 77 set during an earlier
    // yield shows in pad 7's Y message. m[16] is pad 7's Y message, since note-on is m[0].
    QMetaObject::invokeMethod(
        w.get(), [this] { record().values[15] = 77; }, Qt::QueuedConnection);
    QTest::mouseClick(button("sendCurrentButton"), Qt::LeftButton);
    const Msgs m = take();
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(m[16], (std::array<int, 3>{0xB0, 15, 77}));
}

// A channel typed in one of Send Current CCs' pauses holds from the next message on, up to
// and with the auto note's note-off.
TEST_F(XyPanelTest, SendCurrentCcsReadsTheChannelAtEachMessage) {
    setOptions(true, false, true);
    // Types channel 5 at the first pause once five messages have gone.
    std::function<void()> typeChannel = [&] {
        if (sent().size() < 5)
            QMetaObject::invokeMethod(w.get(), typeChannel, Qt::QueuedConnection);
        else
            lineBox("channelBox")->setText("5");
    };
    QMetaObject::invokeMethod(w.get(), typeChannel, Qt::QueuedConnection);
    QTest::mouseClick(button("sendCurrentButton"), Qt::LeftButton);
    const Msgs m = take();
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(m.front(), (std::array<int, 3>{0x90, 60, 64}));
    // The note-off at the end is on channel index 4, from the "5" typed mid-run.
    EXPECT_EQ(m.back(), (std::array<int, 3>{0x84, 60, 0}));
    std::size_t changed = 0;
    while (changed < m.size() && (m[changed][0] & 0x0F) == 0) ++changed;
    EXPECT_GE(changed, 5u);
    EXPECT_LT(changed, m.size() - 1) << "some controller goes on the new channel";
    for (std::size_t k = changed; k < m.size(); ++k) EXPECT_EQ(m[k][0] & 0x0F, 4) << k;
}

// ---- Editing ----

TEST_F(XyPanelTest, ExponentBoxesStoreWithinLimits) {
    // Pad 1's X and Y exponents are curve[1] and curve[9]; they store as the text changes, without
    // leaving the box.
    pad(1)->setFocus(Qt::TabFocusReason);
    const struct {
        const char* typed;
        float stored;
    } cases[] = {{"1.5", 0.99f}, {"-3", 0.0f}, {"Linear", 0.0f}, {"0.25", 0.25f}};
    for (const auto& c : cases) {
        typeInto(lineBox("xCurveBox"), c.typed);
        EXPECT_EQ(record().curve[1], c.stored) << c.typed;
        typeInto(lineBox("yCurveBox"), c.typed);
        EXPECT_EQ(record().curve[9], c.stored) << c.typed;
    }
    // The text in the box, not the stored value, curves the shown value (the pad keeps
    // the focus, so the box is not reloaded).
    pad(1)->setFocus();
    // "2" stores 0.99, yet the shown value uses 2 itself. Pixel 64 gives 65, which shows 0.597317,
    // above the linear 0.511811, so b above 1 bends the other way.
    lineBox("xCurveBox")->setText("2");
    ASSERT_EQ(record().curve[1], 0.99f);
    drag(1, {at(64, 0)});
    EXPECT_EQ(str(xScaledLabel(1)), "0.597317");
}

TEST_F(XyPanelTest, ChannelBox) {
    const struct {
        const char* typed;
        int chan;
    } cases[] = {{"3", 2}, {"20", 15}, {"0", 0}, {"", 0}, {"-4", 0}, {"16", 15}, {"1", 0}};
    // Each change stores at once, 1-based and held to 0..15. "20" and "16" both store 15; "", "0",
    // "-4" and "1" all store 0.
    for (const auto& c : cases) {
        lineBox("channelBox")->setText(c.typed);
        EXPECT_EQ(record().chan, c.chan) << c.typed;
        EXPECT_EQ(str(lineBox("channelBox")), c.typed) << "the box keeps what was typed";
    }
    // Reloading replaces the typed "20" with the stored channel, shown 1-based.
    typeInto(lineBox("channelBox"), "20");
    w->loadFromRecord();
    EXPECT_EQ(str(lineBox("channelBox")), "16");
}

TEST_F(XyPanelTest, ControllerNumberBoxesStoreWithoutTheOffset) {
    typeInto(lineBox("ccOffsetBox"), "10");
    // Pad 4's X controller defaults to 8, so the box shows 8 + 10 = 18.
    pad(4)->setFocus(Qt::TabFocusReason);  // leaves the offset box and selects pad 4
    ASSERT_EQ(record().cc_offset, 10);
    EXPECT_EQ(str(textBox("xControllerBox")), "18");
    // A number held within the range shows in the box as it is stored and sent.
    const struct {
        QPlainTextEdit* box;
        const char* typed;
        int index, ctlr;
        std::size_t label;
        const char* shown;
        const char* boxAfter;
    } cases[] = {
        {textBox("xControllerBox"), "20", 4, 10, 8, " 20", "20"},
        {textBox("yControllerBox"), "35.5", 12, 26, 9, " 36", "35.5"},
        {textBox("xControllerBox"), "3", 4, 0, 8, " 10", "10"},
        {textBox("xControllerBox"), "500", 4, 117, 8, " 127", "127"},
        {textBox("yControllerBox"), "abc", 12, 0, 9, " 10", "10"},
    };
    for (const auto& c : cases) {
        retype(c.box, c.typed);
        button("sendCurrentButton")->setFocus();  // leaves the box; pad 4 stays selected
        EXPECT_EQ(record().ctlr[c.index], c.ctlr) << c.typed;
        EXPECT_EQ(str(numberLabel(c.label)), c.shown) << c.typed;
        EXPECT_EQ(str(c.box), c.boxAfter) << c.typed;
    }
}

TEST_F(XyPanelTest, OffsetNeverPushesAControllerPast127) {
    // The highest controller is 15. A number held within the range shows in the box as it
    // is stored.
    const struct {
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {{"120", 112, "112"}, {"-7", 0, "0"}, {"200", 112, "112"}, {"100.5", 100, "100.5"}};
    for (const auto& c : cases) {
        typeInto(lineBox("ccOffsetBox"), c.typed);
        pad(0)->setFocus();
        EXPECT_EQ(record().cc_offset, c.stored) << c.typed;
        EXPECT_EQ(str(lineBox("ccOffsetBox")), c.shown) << c.typed;
    }
    // Offset 100 plus controller 15 gives 115; offset 200 is held to 112, which puts it at 127.
    EXPECT_EQ(str(numberLabel(15)), " 115");
    typeInto(lineBox("ccOffsetBox"), "200");
    pad(0)->setFocus();
    EXPECT_EQ(str(numberLabel(15)), " 127");
}

TEST_F(XyPanelTest, RangeAndCommentBoxesStoreIntoTheSelectedPad) {
    // Pad 6's X fields are index 6 and its Y fields index 14. "12abc" reads 12 and an empty box
    // reads 0.
    pad(6)->setFocus(Qt::TabFocusReason);
    typeInto(lineBox("xMinimumBox"), "-1.5");
    typeInto(lineBox("xMaximumBox"), "12abc");
    typeInto(lineBox("yMinimumBox"), "");
    typeInto(lineBox("yMaximumBox"), "3");
    retype(textBox("xCommentBox"), "line one");
    QTest::keyClick(textBox("xCommentBox"), Qt::Key_Return);
    QTest::keyClicks(textBox("xCommentBox"), "two");
    retype(textBox("yCommentBox"), "why");
    PanelRecord& r = record();
    EXPECT_EQ(r.min_val[6], -1.5f);
    EXPECT_EQ(r.max_val[6], 12.0f);
    EXPECT_EQ(r.min_val[14], 0.0f);
    EXPECT_EQ(r.max_val[14], 3.0f);
    // A line break typed into a comment is stored as CRLF.
    EXPECT_EQ(r.comments[6], "line one\r\ntwo");
    EXPECT_EQ(r.comments[14], "why");
}

// ---- Window state ----

TEST_F(XyPanelTest, UpdateFillsLabelsAndBoxesAndSendsAStoredNote) {
    PanelRecord& r = record();
    r.values[0] = 64;
    r.values[8] = 127;
    r.chan = 4;
    r.cc_offset = 3;
    r.note_num = 70;
    r.note_chan = 2;
    r.note_vel = 50;
    r.note_on = 1;
    // loadFromRecord shows values[0] = 64 as 64/127 = 0.503937, unaffected by the curve. Channel 4
    // and note channel 2 show 1-based as "5" and "3".
    r.curve[0] = 0.5f;  // a refresh never curves
    w->loadFromRecord();
    // note_on set in the record makes loading check the box, which sends note-on on note_chan.
    // Loading again leaves the box unchanged and sends nothing.
    EXPECT_EQ(sent(), (Msgs{{0x92, 70, 50}}));
    EXPECT_EQ(str(lineBox("channelBox")), "5");
    EXPECT_EQ(str(lineBox("ccOffsetBox")), "3");
    EXPECT_EQ(str(lineBox("testNoteBox")), "70");
    EXPECT_EQ(str(lineBox("testVelocityBox")), "50");
    EXPECT_EQ(str(lineBox("testChannelBox")), "3");
    EXPECT_EQ(str(numberLabel(0)), " 3");
    EXPECT_EQ(str(numberLabel(1)), " 4");
    EXPECT_EQ(str(xValueLabel(0)), " 64");
    EXPECT_EQ(str(yValueLabel(0)), " 127");
    EXPECT_EQ(str(xScaledLabel(0)), "0.503937");
    EXPECT_EQ(str(yScaledLabel(0)), "1.");
    te.midi.clear();
    w->loadFromRecord();
    EXPECT_TRUE(sent().empty()) << "an unchanged check box sends nothing";
}

// Tab in a comment box moves on to the next field; no tab goes into the comment.
TEST_F(XyPanelTest, TabLeavesTheCommentBoxes) {
    // The tab moves the focus on instead of entering the text; both comments store "ab" with no
    // tab character.
    pad(5)->setFocus(Qt::TabFocusReason);
    for (const char* name : {"xCommentBox", "yCommentBox"}) {
        QPlainTextEdit* box = textBox(name);
        retype(box, "ab");
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box) << name;
        EXPECT_EQ(str(box), "ab") << name;
    }
    EXPECT_EQ(record().comments[5], "ab");
    EXPECT_EQ(record().comments[13], "ab");
}

TEST_F(XyPanelTest, CaptionAndWindowPlaceRoundTrip) {
    // The caption's number is the panel's place among the XY panels, so index 7 gives 2.
    EXPECT_EQ(w->windowTitle().toStdString(), "XYin  1");
    TestEnv other;
    XyPanel second(7, other.env);
    second.loadFromRecord();
    EXPECT_EQ(second.windowTitle().toStdString(), "XYin  2");

    PanelRecord& r = record();
    // The stored place and size are in twips, 15 to a pixel: 1500, 3000, 9000 and 6000 give 100,
    // 200, 600 and 400.
    r.win_left = 1500;
    r.win_top = 3000;
    r.win_width = 9000;
    r.win_height = 6000;
    w->loadFromRecord();
    QCoreApplication::processEvents();
    // Place and size are the window's outer ones, frame included.
    EXPECT_EQ(w->frameGeometry(), QRect(100, 200, 600, 400));
    r.win_left = r.win_top = r.win_width = r.win_height = 0;
    activateNoteBox()->setChecked(true);
    // Storing writes the frame geometry back ×15, together with the check box as note_on.
    w->storeWindowState();
    EXPECT_EQ(r.win_left, 1500);
    EXPECT_EQ(r.win_top, 3000);
    EXPECT_EQ(r.win_width, 9000);
    EXPECT_EQ(r.win_height, 6000);
    EXPECT_EQ(r.win_state, 0);
    EXPECT_EQ(r.note_on, 1);
}

// A stored width or height that is not positive (also one below a pixel) would leave the
// window nothing to show: that side gets its designed length, and the window state stored
// back holds the size the window has.
TEST_F(XyPanelTest, StoredSizeNotPositiveGivesTheDesignedSize) {
    // A side under 15 twips is less than one pixel, so it gets the designed length: 9885 and 6390
    // twips, which are 659 and 426 pixels.
    const struct { int width, height; } cases[] = {{0, 0}, {-1500, 6000}, {9000, 0}, {7, -7}};
    for (const auto& c : cases) {
        PanelRecord& r = record();
        r.win_left = 1500;
        r.win_top = 3000;
        r.win_width = static_cast<std::int16_t>(c.width);
        r.win_height = static_cast<std::int16_t>(c.height);
        w->loadFromRecord();
        // The second round hides and reshows the window, checking that the designed size survives
        // a fresh showing.
        for (int showing = 0; showing < 2; ++showing) {
            QCoreApplication::processEvents();
            if (c.width >= 15)
                EXPECT_EQ(w->frameGeometry().width(), c.width / 15) << c.width;
            else
                EXPECT_EQ(w->width(), 9885 / 15) << c.width;
            if (c.height >= 15)
                EXPECT_EQ(w->frameGeometry().height(), c.height / 15) << c.height;
            else
                EXPECT_EQ(w->height(), 6390 / 15) << c.height;
            w->hide();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        }
        // The stored size is the window's real frame size ×15, not the value that was loaded.
        w->storeWindowState();
        EXPECT_EQ(r.win_width, w->frameGeometry().width() * 15);
        EXPECT_EQ(r.win_height, w->frameGeometry().height() * 15);
    }
}

TEST_F(XyPanelTest, FactoryMakesItHiddenAndItsFirstShowingCreatesIt) {
    // Offset 20 plus controller 15 makes label 15 read " 35" in both panels.
    for (int panelIndex : {6, 7}) {
        PanelRecord& r = te.state.panel(panelIndex);
        xyDefaults(r);
        r.cc_offset = 20;
        // The factory builds the panel hidden and not yet created. The first show creates it, and
        // later shows keep the labels as they are.
        std::unique_ptr<PanelWindow> p = makePanel(panelIndex, te.env);
        auto* xy = dynamic_cast<XyPanel*>(p.get());
        ASSERT_NE(xy, nullptr);
        EXPECT_EQ(p->panelIndex(), panelIndex);
        EXPECT_FALSE(xy->isVisible());
        EXPECT_FALSE(xy->created());
        p->widget()->show();
        EXPECT_TRUE(xy->created());
        EXPECT_EQ(xy->windowTitle().toStdString(), panelIndex == 6 ? "XYin  1" : "XYin  2");
        EXPECT_EQ(str(numberLabelOf(*xy, 15)), " 35");
        // Hidden and shown again, it keeps what it holds.
        xValueLabelOf(*xy, 0)->setText("kept");
        p->widget()->hide();
        p->widget()->show();
        EXPECT_EQ(str(xValueLabelOf(*xy, 0)), "kept");
    }
}

TEST_F(XyPanelTest, CaptionGivenBeforeTheFirstShowingStays) {
    // A setup opened while the panel was never shown names every panel; showing it later
    // must not bring back the bare caption.
    std::unique_ptr<PanelWindow> p = makePanel(7, te.env);
    EXPECT_EQ(p->widget()->windowTitle().toStdString(), "XYin  2");
    // A caption set before the first show must not be replaced when the panel is created.
    p->widget()->setWindowTitle("live - XYin  2");
    p->widget()->show();
    EXPECT_EQ(p->widget()->windowTitle().toStdString(), "live - XYin  2");
}

TEST_F(XyPanelTest, ClosingUnchecksTheSwitchAndSavesTheState) {
    // With no switch to uncheck the window stays.
    w->close();
    EXPECT_TRUE(w->isVisible());
    std::vector<int> unchecked;
    // The handler stands in for the main window: it hides the panel and marks it closed. close
    // must still save note_on from the check box.
    te.env.uncheckPanelSwitch = [&](int panelIndex) {
        unchecked.push_back(panelIndex);
        w->hide();
        record().is_open = kFalse;
    };
    record().is_open = kTrue;
    activateNoteBox()->setChecked(true);
    w->close();
    EXPECT_EQ(unchecked, std::vector<int>{kPanelIndex});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(record().note_on, 1);
    EXPECT_EQ(record().is_open, kFalse);
}

TEST_F(XyPanelTest, LayoutPlacesPadsLabelsAndTheToolStrip) {
    // Pads are 160 pixels apart from 24, and their size of 131 is the 127-pixel interior plus
    // 2-pixel borders. Labels sit 12 and 72 pixels right of their pad.
    const int lefts[] = {24, 184, 344, 504};  // 360, 2760, 5160, 7560 twips
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(pad(k)->geometry(), QRect(lefts[k % 4], k < 4 ? 84 : 256, 131, 131)) << k;
        EXPECT_EQ(pad(k)->contentsRect(), QRect(2, 2, 127, 127)) << "127-pixel interior inside a 2-pixel border";
        EXPECT_EQ(pad(k)->cursor().shape(), Qt::CrossCursor);
        EXPECT_EQ(numberLabel(2 * k)->geometry().topLeft(), QPoint(lefts[k % 4] + 12, k < 4 ? 216 : 392));
        EXPECT_EQ(yScaledLabel(k)->geometry().topLeft(), QPoint(lefts[k % 4] + 72, k < 4 ? 232 : 408));
    }
    EXPECT_EQ(control<QWidget>(*w, QStringLiteral("toolStrip"))->geometry().height(), 81);
    EXPECT_EQ(textBox("xControllerBox")->geometry(), QRect(58, 2, 37, 23));
    EXPECT_EQ(button("sendCurrentButton")->geometry(), QRect(182, 20, 105, 19));
    EXPECT_EQ(button("sendCurrentButton")->text().toStdString(), "Send Current CCs");
    EXPECT_EQ(lineBox("channelBox")->geometry(), QRect(630, 4, 25, 19));
    EXPECT_EQ(activateNoteBox()->text().toStdString(), "Activate Note");
    // Showing the window gave pad 0 the focus, which loaded its settings.
    EXPECT_EQ(lineBox("xMinimumBox")->text().toStdString(), "0.");
    // A fresh panel whose pads never took the focus still shows its designed placeholder texts in
    // the tool strip.
    TestEnv other;
    xyDefaults(other.state.panel(kPanelIndex));
    XyPanel fresh(kPanelIndex, other.env);
    fresh.loadFromRecord();
    EXPECT_EQ(control<QLineEdit>(fresh, QStringLiteral("xMinimumBox"))->text().toStdString(), "Text4")
        << "until a pad is first selected";
    EXPECT_EQ(control<QLineEdit>(fresh, QStringLiteral("xCurveBox"))->text().toStdString(), "Linear");
    EXPECT_EQ(control<QPlainTextEdit>(fresh, QStringLiteral("xControllerBox"))->toPlainText().toStdString(), "14\n");
}

// Controller numbers show whole under the pads and in the X CC and Y CC boxes; a scaled value
// wider than its label is set smaller; the boxes the program fills show from their start.
TEST_F(XyPanelTest, NumbersShowWhole) {
    PanelRecord& r = record();
    // Offset 100 with controllers 0 and 27 gives 100 and 127 for pad 2. values[2] = 3 on −1..1
    // gives −1 + 2·3/127 = −0.9527559, shown without the 0.1234567 curve.
    r.cc_offset = 100;
    r.ctlr[2] = 0;
    r.ctlr[10] = 27;
    r.chan = 15;
    r.note_chan = 15;
    r.note_num = 127;
    r.note_vel = 127;
    r.min_val[2] = -1.0f;
    r.max_val[2] = 1.0f;
    r.values[2] = 3;
    r.min_val[10] = -0.1234568f;
    r.curve[2] = 0.1234567f;
    w->loadFromRecord();
    pad(2)->setFocus(Qt::TabFocusReason);
    for (int n : {4, 5}) {
        QLabel* l = numberLabel(n);
        EXPECT_EQ(str(l), n == 4 ? " 100" : " 127");
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width()) << n;
    }
    EXPECT_EQ(str(xScaledLabel(2)), "-0.9527559");
    EXPECT_LE(xScaledLabel(2)->fontMetrics().horizontalAdvance(xScaledLabel(2)->text()),
              xScaledLabel(2)->contentsRect().width());
    for (const char* name : {"xControllerBox", "yControllerBox"}) {
        QPlainTextEdit* box = textBox(name);
        const QString text = box->toPlainText();
        EXPECT_EQ(text, name[0] == 'x' ? "100" : "127");
        // The room for text is the box width less the document margin on both sides; the + 1
        // leaves space for the cursor after the text.
        const int room = box->contentsRect().width() - 2 * static_cast<int>(box->document()->documentMargin());
        EXPECT_LE(box->fontMetrics().horizontalAdvance(text) + 1, room) << name;
        ASSERT_NE(box->document()->firstBlock().layout(), nullptr);
        EXPECT_EQ(box->document()->firstBlock().layout()->lineCount(), 1) << name << ": on one line";
    }
    // The range boxes are too narrow for seven significant digits; they show the start.
    EXPECT_EQ(str(lineBox("yMinimumBox")), "-0.1234568");
    // Cursor position 0 keeps the start of a text that is too long in view.
    for (const char* name : {"xMinimumBox", "yMinimumBox"}) EXPECT_EQ(lineBox(name)->cursorPosition(), 0) << name;
    const std::pair<const char*, const char*> whole[] = {{"xCurveBox", "0.1234567"}, {"ccOffsetBox", "100"},
                                                         {"channelBox", "16"},       {"testNoteBox", "127"},
                                                         {"testVelocityBox", "127"}, {"testChannelBox", "16"}};
    for (auto [name, text] : whole) {
        QLineEdit* box = lineBox(name);
        EXPECT_EQ(str(box), text);
        QStyleOptionFrame option;
        option.initFrom(box);
        option.rect = box->rect();
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        // A line edit keeps two pixels free on each side; the cursor stands after the text.
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 1, contents.width() - 4) << name;
        EXPECT_EQ(box->cursorPosition(), 0) << name;
    }
}

TEST_F(XyPanelTest, EveryCaptionOfTheToolStripShowsWhole) {
    // Captions are shown whole in the places the window gives them, whatever the system font.
    const auto labels = control<QWidget>(*w, QStringLiteral("toolStrip"))->findChildren<QLabel*>();
    // At least 14 captions must be found, so an empty search cannot pass the width loop by
    // default.
    ASSERT_GE(labels.size(), 14);
    for (const QLabel* l : labels)
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
            << l->objectName().toStdString() << " '" << l->text().toStdString() << "'";
    EXPECT_LE(activateNoteBox()->sizeHint().width(), activateNoteBox()->width());
}

// ---- Keys ----

TEST_F(XyPanelTest, KeysReachingTheWindowGoToTheKeyboard) {
    // A key pressed on a focused pad is not passed to the keyboard service.
    pad(0)->setFocus();
    QTest::keyClick(pad(0), Qt::Key_A);
    EXPECT_TRUE(te.keys.downs.empty()) << "a pad's key goes nowhere";
    w->setFocus();
    pad(0)->clearFocus();
    // With the window itself focused, both the Shift key and A are reported, each with its down
    // and up.
    QTest::keyPress(w.get(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(w.get(), Qt::Key_A, Qt::ShiftModifier);
    // Shift itself is a key: down before A, up after it.
    EXPECT_EQ(te.keys.downs, (std::vector<std::pair<int, int>>{{0x10, 1}, {0x41, 1}}));
    EXPECT_EQ(te.keys.ups, (std::vector<std::pair<int, int>>{{0x41, 1}, {0x10, 0}}));
}

// ---- Exports ----

TEST_F(XyPanelTest, ExportsOfTheWorkedExample) {
    // The drag gives values 65 and 101 on pad 3, which the fixtures hold. The curve of 0.5 must
    // not show in them.
    record().comments[3] = "cutoff";
    record().comments[11] = "resonance";
    record().curve[3] = 0.5f;  // exports never curve
    drag(3, {at(64, 100)});
    // The CC call is appended after existing board text, so "old\r\n" must stay in front.
    const std::string before = te.state.setup.BoardText = "old\r\n";
    QTest::mouseClick(button("ccCallButton"), Qt::LeftButton);
    EXPECT_EQ(te.state.setup.BoardText, before + fixture("worked_ccs_call.txt"));
    te.state.setup.BoardText.clear();
    QTest::mouseClick(button("pFieldsButton"), Qt::LeftButton);
    QTest::mouseClick(button("valuesListButton"), Qt::LeftButton);
    EXPECT_EQ(te.state.setup.BoardText, fixture("worked_pfields.txt") + fixture("worked_values_list.txt"));
    // Each of the three export buttons shows the board once.
    EXPECT_EQ(te.board.shown, 3);
}

TEST_F(XyPanelTest, ValuesListUsesTheOffsetNumbers) {
    // With offset 5, the list names controllers 5 through 20; each line ends in CRLF and the list
    // ends with blank lines.
    typeInto(lineBox("ccOffsetBox"), "5");
    pad(0)->setFocus();
    QTest::mouseClick(button("valuesListButton"), Qt::LeftButton);
    const std::string& t = te.state.setup.BoardText;
    EXPECT_NE(t.find(";CC:5   val: 0. ~ \r\n;CC:6   val"), std::string::npos);
    EXPECT_NE(t.find(";CC:20   val: 0. ~ \r\n\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zelk
