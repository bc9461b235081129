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
#include <QTest>
#include <array>
#include <cstdlib>
#include <fstream>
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

constexpr int kNdx = 6;

// The XY panel as the default setup leaves it.
void xyDefaults(PanelRecord& r) { r = defaultSetup().Panels[kNdx]; }

std::string fixture(const std::string& name) {
    const char* dir = std::getenv("ZELK_TEST_DATA");
    std::ifstream in(std::string(dir ? dir : "tests/data") + "/xy/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing fixture " << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string str(const QLabel* l) { return l->text().toStdString(); }
std::string str(const QLineEdit* e) { return e->text().toStdString(); }
std::string str(const QPlainTextEdit* e) { return e->toPlainText().toStdString(); }

class XyPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        xyDefaults(rec());
        w = std::make_unique<XyPanel>(kNdx, te.env);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        te.midi.clear();
    }

    PanelRecord& rec() { return te.state.panel(kNdx); }
    XyPad* pad(int k) { return w->Picture1[static_cast<std::size_t>(k)]; }
    // Widget position of the interior pixel (px, py) of a pad.
    static QPoint at(int px, int py) { return {2 + px, 2 + py}; }

    void press(int k, QPoint p) { QTest::mousePress(pad(k), Qt::LeftButton, {}, p); }
    void move(int k, QPoint p) { QTest::mouseMove(pad(k), p); }
    void release(int k, QPoint p) { QTest::mouseRelease(pad(k), Qt::LeftButton, {}, p); }
    void drag(int k, std::initializer_list<QPoint> path) {
        press(k, *path.begin());
        for (QPoint p : path) move(k, p);
        release(k, *(path.end() - 1));
    }
    Msgs sent() const { return te.midi.messages(); }
    Msgs take() {
        Msgs m = sent();
        te.midi.clear();
        return m;
    }
    void setOptions(bool update, bool always, bool autoNote = false) {
        te.options.update = update;
        te.options.always = always;
        te.options.autoNoteOn = autoNote;
    }
    // Types into a box the way a user does: focus it, replace its text, leave it for pad 7.
    void typeInto(QLineEdit* box, const QString& t) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, t);
    }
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
    setOptions(true, true);
    press(3, at(20, 20));
    EXPECT_TRUE(take().empty()) << "a press sends nothing";
    move(3, at(64, 100));
    EXPECT_EQ(take(), (Msgs{{0xB0, 6, 65}, {0xB0, 7, 101}}));
    release(3, at(64, 100));
    EXPECT_EQ(take(), (Msgs{{0xB0, 6, 65}, {0xB0, 7, 101}})) << "the release sends both axes";
    EXPECT_EQ(str(w->label1[3]), " 65");
    EXPECT_EQ(str(w->Ylabel[3]), " 101");
    EXPECT_EQ(str(w->ValoreX[3]), "0.511811");
    EXPECT_EQ(str(w->ValoreY[3]), "0.7952756");
    EXPECT_EQ(rec().values[3], 65);
    EXPECT_EQ(rec().values[11], 101);

    // The X exponent box curves the X value only.
    w->Text7->setText("0.5");
    drag(3, {at(20, 20), at(64, 100)});
    EXPECT_EQ(str(w->ValoreX[3]), "0.4258389");
    EXPECT_EQ(str(w->ValoreY[3]), "0.7952756");
    // And the Y box the Y value only.
    w->Text7->setText("Linear");
    w->Text12->setText("0.5");
    drag(3, {at(20, 20), at(64, 100)});
    EXPECT_EQ(str(w->ValoreX[3]), "0.511811");
    EXPECT_EQ(str(w->ValoreY[3]), "0.7354088");
}

struct EdgeCase {
    QPoint to;  // interior pixel the pointer ends at (may lie outside the pad)
    int x, y;
};

class XyPadEdges : public XyPanelTest, public ::testing::WithParamInterface<EdgeCase> {};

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
    EXPECT_EQ(rec().values[0], c.x);
    EXPECT_EQ(rec().values[8], c.y);
    // The cross-hair stays on the pad's edge.
    EXPECT_EQ(pad(0)->crossX(), float(c.x));
    EXPECT_EQ(pad(0)->crossY(), float(c.y));
}

INSTANTIATE_TEST_SUITE_P(Pixels, XyPadEdges,
                         ::testing::Values(EdgeCase{{0, 0}, 0, 0}, EdgeCase{{126, 126}, 127, 127},
                                           EdgeCase{{63, 64}, 63, 65}, EdgeCase{{400, 500}, 127, 127},
                                           EdgeCase{{-300, -40}, 0, 0}, EdgeCase{{200, -20}, 127, 0},
                                           EdgeCase{{-3, 129}, 0, 127}));

TEST_F(XyPanelTest, CcOffsetMovesBothAxesAndTheirLabels) {
    typeInto(w->Text1, "10");
    EXPECT_EQ(rec().cc_offset, 0) << "the offset applies when the box is left";
    pad(0)->setFocus();
    EXPECT_EQ(rec().cc_offset, 10);
    EXPECT_EQ(str(w->labl_ctlr_num[0]), " 10");
    EXPECT_EQ(str(w->labl_ctlr_num[1]), " 11");
    EXPECT_EQ(str(w->labl_ctlr_num[15]), " 25");
    te.midi.clear();
    drag(0, {at(10, 20)});
    EXPECT_EQ(sent().back(), (std::array<int, 3>{0xB0, 11, 20}));
    EXPECT_EQ(sent()[sent().size() - 2], (std::array<int, 3>{0xB0, 10, 10}));
}

TEST_F(XyPanelTest, DownwardRangeShowsDownwardValues) {
    rec().min_val[0] = 2;
    rec().max_val[0] = -2;
    drag(0, {at(0, 0)});
    EXPECT_EQ(str(w->ValoreX[0]), "2.");
    drag(0, {at(126, 0)});
    EXPECT_EQ(str(w->ValoreX[0]), "-2.");
}

// ---- Pointer interaction ----

class XyAutoNote : public XyPanelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(XyAutoNote, ClickWithoutMovementSendsXThenYAtRelease) {
    setOptions(true, false, GetParam());
    rec().chan = 2;
    w->loadFromRecord();  // Text2 "3"
    ASSERT_EQ(rec().chan, 2);
    te.midi.clear();
    press(5, at(10, 20));
    EXPECT_TRUE(sent().empty());
    release(5, at(10, 20));
    const Msgs ccs{{0xB2, 10, 10}, {0xB2, 11, 20}};
    if (GetParam())
        EXPECT_EQ(sent(), (Msgs{{0x92, 60, 64}, ccs[0], ccs[1], {0x82, 60, 0}}));
    else
        EXPECT_EQ(sent(), ccs);
}

INSTANTIATE_TEST_SUITE_P(AutoNote, XyAutoNote, ::testing::Bool());

TEST_F(XyPanelTest, HorizontalDragSendsOnlyX) {
    press(1, at(10, 50));
    move(1, at(10, 50));
    take();
    for (int x : {20, 30, 31, 40}) move(1, at(x, 50));
    EXPECT_EQ(take(), (Msgs{{0xB0, 2, 20}, {0xB0, 2, 30}, {0xB0, 2, 31}, {0xB0, 2, 40}}));
    move(1, at(40, 50));  // holding still sends nothing
    EXPECT_TRUE(take().empty());
    release(1, at(40, 50));
    EXPECT_EQ(take(), (Msgs{{0xB0, 2, 40}, {0xB0, 3, 50}}));
}

TEST_F(XyPanelTest, FirstMoveOfADragComparesWithTheLastMoveOfThePrevious) {
    drag(2, {at(5, 5), at(30, 40)});
    const auto& st = w->state();
    EXPECT_EQ(st.LastMoveX[2], 30);
    EXPECT_EQ(st.LastMoveY[2], 40);
    take();
    press(2, at(100, 100));
    EXPECT_EQ(st.DownX[2], 101);
    EXPECT_EQ(st.DownY[2], 101);
    EXPECT_EQ(st.LastMoveX[2], 30) << "a press leaves the last move alone";
    move(2, at(30, 40));
    EXPECT_TRUE(take().empty()) << "same values as the previous drag's last move";
    move(2, at(31, 40));
    EXPECT_EQ(take(), (Msgs{{0xB0, 4, 31}}));
    release(2, at(31, 40));
    EXPECT_EQ(w->state().Dragging, 0);
    take();
    // Another pad keeps its own last move.
    drag(3, {at(30, 40)});
    EXPECT_EQ(take().front(), (std::array<int, 3>{0xB0, 6, 30}));
}

TEST_F(XyPanelTest, MovesWithoutAPressSendAndDrawNothing) {
    QMouseEvent me(QEvent::MouseMove, QPointF(at(50, 50)), pad(4)->mapToGlobal(QPointF(at(50, 50))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pad(4), &me);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(pad(4)->crossX(), 0.0f);
    EXPECT_EQ(str(w->label1[4]), " 0");
}

struct OptionCase {
    bool update, always;
    bool labelsFollowMove, updatedAtRelease;
};

class XyOptions : public XyPanelTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(XyOptions, DisplayFollowsTheOptionsAndMessagesDoNot) {
    const OptionCase c = GetParam();
    setOptions(c.update, c.always);
    press(6, at(63, 63));
    // The press shows the raw point, not rounded, and puts the cross-hair on it.
    EXPECT_EQ(str(w->label1[6]), " 63.49606");
    EXPECT_EQ(str(w->Ylabel[6]), " 63.49606");
    EXPECT_EQ(str(w->ValoreX[6]), "0.") << "a press leaves the scaled values alone";
    EXPECT_FLOAT_EQ(pad(6)->crossX(), 63.49606f);
    EXPECT_EQ(w->state().SelPad, 6);
    EXPECT_EQ(w->state().Dragging, -1);

    move(6, at(90, 10));
    EXPECT_EQ(str(w->label1[6]), c.labelsFollowMove ? " 91" : " 63.49606");
    EXPECT_EQ(str(w->ValoreY[6]), c.labelsFollowMove ? "0.0787402" : "0.");
    EXPECT_FLOAT_EQ(pad(6)->crossX(), c.labelsFollowMove ? 91.0f : 63.49606f);

    release(6, at(100, 20));
    EXPECT_EQ(str(w->label1[6]), c.updatedAtRelease ? " 101" : " 63.49606");
    EXPECT_EQ(str(w->Ylabel[6]), c.updatedAtRelease ? " 20" : " 63.49606");
    EXPECT_EQ(str(w->ValoreX[6]), c.updatedAtRelease ? "0.7952756" : "0.");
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
    setOptions(true, false);
    auto crossAt = [&](int k) {
        const QImage img = pad(k)->grab().toImage();
        const QColor line = pad(k)->palette().color(QPalette::ButtonText);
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
    const auto end = crossAt(7);  // 81 and 91 in pad units
    EXPECT_EQ(end, std::make_pair(std::vector<int>{80}, std::vector<int>{90}));
    // The focused pad has the light background, the others the button face.
    EXPECT_EQ(pad(7)->grab().toImage().pixelColor(2 + 3, 2 + 3), QColor(240, 240, 240));
    EXPECT_EQ(pad(0)->grab().toImage().pixelColor(2 + 3, 2 + 3), pad(0)->palette().color(QPalette::Button));
}

TEST_F(XyPanelTest, FocusSelectsAndLoadsTheToolStripOnlyWithUpdateOption) {
    PanelRecord& r = rec();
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
    pad(2)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w->state().SelPad, 2);
    EXPECT_EQ(str(w->Text14), "40");
    EXPECT_EQ(str(w->Text15), "41");
    EXPECT_EQ(str(w->Text3), "cut\noff");
    EXPECT_EQ(str(w->Text13), "res");
    EXPECT_EQ(str(w->Text4), "20.");
    EXPECT_EQ(str(w->Text5), "20000.");
    EXPECT_EQ(str(w->Text6), "-1.");
    EXPECT_EQ(str(w->Text11), "0.25");
    EXPECT_EQ(str(w->Text7), "0.3");
    EXPECT_EQ(str(w->Text12), "Linear");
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
    EXPECT_EQ(w->state().SelPad, 5);
    EXPECT_FALSE(pad(2)->focusedLook());
    EXPECT_EQ(str(w->Text14), "40");
    w->Text14->setFocus();
    pad(5)->setFocus();
    EXPECT_EQ(r.ctlr[5], 40);
    EXPECT_EQ(str(w->labl_ctlr_num[10]), " 40");
}

TEST_F(XyPanelTest, RawPressCoordinatesShowTheirLeadingDigits) {
    // The raw coordinates are wider than their label: what shows is their start, never a
    // middle part that reads as another number; a whole number afterwards is centred again.
    setOptions(false, false);
    press(3, at(64, 100));
    release(3, at(64, 100));
    for (const QLabel* l : {w->label1[3], w->Ylabel[3]}) {
        const bool fits = l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width();
        EXPECT_TRUE(fits || (l->alignment() & Qt::AlignLeft)) << str(l);
    }
    EXPECT_EQ(str(w->label1[3]), " 64.50394");
    EXPECT_EQ(str(w->Ylabel[3]), " 100.7874");
    setOptions(true, false);
    drag(3, {at(64, 100)});
    EXPECT_EQ(str(w->label1[3]), " 65");
    EXPECT_TRUE(w->label1[3]->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(w->label1[3]->font(), w->font());
}

// ---- Send Note-On frame and Send Current CCs ----

struct NoteCase {
    const char *chan, *note, *vel;
    const char* chanAfter;
    int status, data1, data2;
};

class XyActivateNote : public XyPanelTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(XyActivateNote, ChecksSendNoteOnAndUncheckNoteOffWithTheFrameVelocity) {
    const NoteCase c = GetParam();
    rec().chan = 9;  // the frame's channel is its own
    w->Text10->setText(c.chan);
    w->Text8->setText(c.note);
    w->Text9->setText(c.vel);
    te.midi.clear();
    QTest::mouseClick(w->NoteOnCeck, Qt::LeftButton);
    ASSERT_TRUE(w->NoteOnCeck->isChecked());
    EXPECT_EQ(str(w->Text10), c.chanAfter);
    QTest::mouseClick(w->NoteOnCeck, Qt::LeftButton);
    EXPECT_EQ(sent(), (Msgs{{0x90 + c.status, c.data1, c.data2}, {0x80 + c.status, c.data1, c.data2}}));
    EXPECT_EQ(rec().note_chan, c.status);
    EXPECT_EQ(rec().note_num, c.data1);
    EXPECT_EQ(rec().note_vel, c.data2);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, XyActivateNote,
    ::testing::Values(NoteCase{"1", "60", "96", "1", 0, 60, 96}, NoteCase{"3", "64", "100", "3", 2, 64, 100},
                      NoteCase{"0", "60", "96", "1", 0, 60, 96}, NoteCase{"17", "60", "96", "16", 15, 60, 96},
                      NoteCase{"", "60", "96", "1", 0, 60, 96}, NoteCase{"abc", "60", "96", "1", 0, 60, 96},
                      NoteCase{"2.5", "61.5", "9", "2.5", 2, 62, 9}, NoteCase{"1", "200", "-5", "1", 0, 127, 0}));

TEST_F(XyPanelTest, SendCurrentCcsGoesThroughThePadsInOrder) {
    // Defaults: sixteen zeros on controllers 0..15.
    QTest::mouseClick(w->Send_button, Qt::LeftButton);
    Msgs expected;
    for (int cc = 0; cc < 16; ++cc) expected.push_back({0xB0, cc, 0});
    EXPECT_EQ(take(), expected);

    for (int i = 0; i < 16; ++i) rec().values[i] = static_cast<std::int16_t>(100 + i);
    setOptions(true, false, true);
    QTest::mouseClick(w->Send_button, Qt::LeftButton);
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
    setOptions(true, false, true);
    press(0, at(10, 20));
    QMetaObject::invokeMethod(
        w.get(), [this] { rec().values[0] = 99; }, Qt::QueuedConnection);
    release(0, at(10, 20));
    EXPECT_EQ(sent(), (Msgs{{0x90, 60, 64}, {0xB0, 0, 10}, {0xB0, 1, 20}, {0x80, 60, 0}}));
    EXPECT_EQ(rec().values[0], 99);
    take();
    QMetaObject::invokeMethod(
        w.get(), [this] { rec().values[15] = 77; }, Qt::QueuedConnection);
    QTest::mouseClick(w->Send_button, Qt::LeftButton);
    const Msgs m = take();
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(m[16], (std::array<int, 3>{0xB0, 15, 77}));
}

// ---- Editing ----

TEST_F(XyPanelTest, ExponentBoxesStoreWithinLimits) {
    pad(1)->setFocus(Qt::TabFocusReason);
    const struct {
        const char* typed;
        float stored;
    } cases[] = {{"1.5", 0.99f}, {"-3", 0.0f}, {"Linear", 0.0f}, {"0.25", 0.25f}};
    for (const auto& c : cases) {
        typeInto(w->Text7, c.typed);
        EXPECT_EQ(rec().curve[1], c.stored) << c.typed;
        typeInto(w->Text12, c.typed);
        EXPECT_EQ(rec().curve[9], c.stored) << c.typed;
    }
    // The text in the box, not the stored value, curves the shown value (the pad keeps
    // the focus, so the box is not reloaded).
    pad(1)->setFocus();
    w->Text7->setText("2");
    ASSERT_EQ(rec().curve[1], 0.99f);
    drag(1, {at(64, 0)});
    EXPECT_EQ(str(w->ValoreX[1]), "0.597317");
}

TEST_F(XyPanelTest, ChannelBox) {
    const struct {
        const char* typed;
        int chan;
    } cases[] = {{"3", 2}, {"20", 15}, {"0", 0}, {"", 0}, {"-4", 0}, {"16", 15}, {"1", 0}};
    for (const auto& c : cases) {
        w->Text2->setText(c.typed);
        EXPECT_EQ(rec().chan, c.chan) << c.typed;
        EXPECT_EQ(str(w->Text2), c.typed) << "the box keeps what was typed";
    }
    typeInto(w->Text2, "20");
    w->loadFromRecord();
    EXPECT_EQ(str(w->Text2), "16");
}

TEST_F(XyPanelTest, ControllerNumberBoxesStoreWithoutTheOffset) {
    typeInto(w->Text1, "10");
    pad(4)->setFocus(Qt::TabFocusReason);  // leaves Text1 and selects pad 4
    ASSERT_EQ(rec().cc_offset, 10);
    EXPECT_EQ(str(w->Text14), "18");
    const struct {
        QPlainTextEdit* box;
        const char* typed;
        int index, ctlr;
        std::size_t label;
        const char* shown;
    } cases[] = {
        {w->Text14, "20", 4, 10, 8, " 20"},    {w->Text15, "35.5", 12, 26, 9, " 36"}, {w->Text14, "3", 4, 0, 8, " 10"},
        {w->Text14, "500", 4, 117, 8, " 127"}, {w->Text15, "abc", 12, 0, 9, " 10"},
    };
    for (const auto& c : cases) {
        retype(c.box, c.typed);
        pad(4)->setFocus();
        EXPECT_EQ(rec().ctlr[c.index], c.ctlr) << c.typed;
        EXPECT_EQ(str(w->labl_ctlr_num[c.label]), c.shown) << c.typed;
    }
}

TEST_F(XyPanelTest, OffsetNeverPushesAControllerPast127) {
    typeInto(w->Text1, "200");
    pad(0)->setFocus();
    EXPECT_EQ(rec().cc_offset, 112);  // the highest controller is 15
    EXPECT_EQ(str(w->labl_ctlr_num[15]), " 127");
    typeInto(w->Text1, "-7");
    pad(0)->setFocus();
    EXPECT_EQ(rec().cc_offset, 0);
}

TEST_F(XyPanelTest, RangeAndCommentBoxesStoreIntoTheSelectedPad) {
    pad(6)->setFocus(Qt::TabFocusReason);
    typeInto(w->Text4, "-1.5");
    typeInto(w->Text5, "12abc");
    typeInto(w->Text6, "");
    typeInto(w->Text11, "3");
    retype(w->Text3, "line one");
    QTest::keyClick(w->Text3, Qt::Key_Return);
    QTest::keyClicks(w->Text3, "two");
    retype(w->Text13, "why");
    PanelRecord& r = rec();
    EXPECT_EQ(r.min_val[6], -1.5f);
    EXPECT_EQ(r.max_val[6], 12.0f);
    EXPECT_EQ(r.min_val[14], 0.0f);
    EXPECT_EQ(r.max_val[14], 3.0f);
    EXPECT_EQ(r.comments[6], "line one\r\ntwo");
    EXPECT_EQ(r.comments[14], "why");
}

// ---- Window state ----

TEST_F(XyPanelTest, UpdateFillsLabelsAndBoxesAndSendsAStoredNote) {
    PanelRecord& r = rec();
    r.values[0] = 64;
    r.values[8] = 127;
    r.chan = 4;
    r.cc_offset = 3;
    r.note_num = 70;
    r.note_chan = 2;
    r.note_vel = 50;
    r.note_on = 1;
    r.curve[0] = 0.5f;  // a refresh never curves
    w->loadFromRecord();
    EXPECT_EQ(sent(), (Msgs{{0x92, 70, 50}}));
    EXPECT_EQ(str(w->Text2), "5");
    EXPECT_EQ(str(w->Text1), "3");
    EXPECT_EQ(str(w->Text8), "70");
    EXPECT_EQ(str(w->Text9), "50");
    EXPECT_EQ(str(w->Text10), "3");
    EXPECT_EQ(str(w->labl_ctlr_num[0]), " 3");
    EXPECT_EQ(str(w->labl_ctlr_num[1]), " 4");
    EXPECT_EQ(str(w->label1[0]), " 64");
    EXPECT_EQ(str(w->Ylabel[0]), " 127");
    EXPECT_EQ(str(w->ValoreX[0]), "0.503937");
    EXPECT_EQ(str(w->ValoreY[0]), "1.");
    te.midi.clear();
    w->loadFromRecord();
    EXPECT_TRUE(sent().empty()) << "an unchanged check box sends nothing";
}

TEST_F(XyPanelTest, CaptionAndWindowPlaceRoundTrip) {
    EXPECT_EQ(w->windowTitle().toStdString(), "XYin  1");
    TestEnv other;
    XyPanel second(7, other.env);
    second.loadFromRecord();
    EXPECT_EQ(second.windowTitle().toStdString(), "XYin  2");

    PanelRecord& r = rec();
    r.win_left = 1500;
    r.win_top = 3000;
    r.win_width = 9000;
    r.win_height = 6000;
    w->loadFromRecord();
    QCoreApplication::processEvents();
    // Place and size are the window's outer ones, frame included.
    EXPECT_EQ(w->frameGeometry(), QRect(100, 200, 600, 400));
    r.win_left = r.win_top = r.win_width = r.win_height = 0;
    w->NoteOnCeck->setChecked(true);
    w->storeWindowState();
    EXPECT_EQ(r.win_left, 1500);
    EXPECT_EQ(r.win_top, 3000);
    EXPECT_EQ(r.win_width, 9000);
    EXPECT_EQ(r.win_height, 6000);
    EXPECT_EQ(r.win_state, 0);
    EXPECT_EQ(r.note_on, 1);
}

TEST_F(XyPanelTest, FactoryMakesItHiddenAndItsFirstShowingCreatesIt) {
    for (int panelIndex : {6, 7}) {
        PanelRecord& r = te.state.panel(panelIndex);
        xyDefaults(r);
        r.cc_offset = 20;
        std::unique_ptr<PanelWindow> p = makePanel(panelIndex, te.env);
        auto* xy = dynamic_cast<XyPanel*>(p.get());
        ASSERT_NE(xy, nullptr);
        EXPECT_EQ(p->panelIndex(), panelIndex);
        EXPECT_FALSE(xy->isVisible());
        EXPECT_FALSE(xy->created());
        p->widget()->show();
        EXPECT_TRUE(xy->created());
        EXPECT_EQ(xy->windowTitle().toStdString(), panelIndex == 6 ? "XYin  1" : "XYin  2");
        EXPECT_EQ(str(xy->labl_ctlr_num[15]), " 35");
        // Hidden and shown again, it keeps what it holds.
        xy->label1[0]->setText("kept");
        p->widget()->hide();
        p->widget()->show();
        EXPECT_EQ(str(xy->label1[0]), "kept");
    }
}

TEST_F(XyPanelTest, CaptionGivenBeforeTheFirstShowingStays) {
    // A setup opened while the panel was never shown names every panel; showing it later
    // must not bring back the bare caption.
    std::unique_ptr<PanelWindow> p = makePanel(7, te.env);
    EXPECT_EQ(p->widget()->windowTitle().toStdString(), "XYin  2");
    p->widget()->setWindowTitle("live - XYin  2");
    p->widget()->show();
    EXPECT_EQ(p->widget()->windowTitle().toStdString(), "live - XYin  2");
}

TEST_F(XyPanelTest, ClosingUnchecksTheSwitchAndSavesTheState) {
    // With no switch to uncheck the window stays.
    w->close();
    EXPECT_TRUE(w->isVisible());
    std::vector<int> unchecked;
    te.env.uncheckPanelSwitch = [&](int panelIndex) {
        unchecked.push_back(panelIndex);
        w->hide();
        rec().is_open = kFalse;
    };
    rec().is_open = kTrue;
    w->NoteOnCeck->setChecked(true);
    w->close();
    EXPECT_EQ(unchecked, std::vector<int>{kNdx});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(rec().note_on, 1);
    EXPECT_EQ(rec().is_open, kFalse);
}

TEST_F(XyPanelTest, LayoutPlacesPadsLabelsAndTheToolStrip) {
    const int lefts[] = {24, 184, 344, 504};  // 360, 2760, 5160, 7560 twips
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(pad(k)->geometry(), QRect(lefts[k % 4], k < 4 ? 84 : 256, 131, 131)) << k;
        EXPECT_EQ(pad(k)->contentsRect(), QRect(2, 2, 127, 127)) << "127-pixel interior inside a 2-pixel border";
        EXPECT_EQ(pad(k)->cursor().shape(), Qt::CrossCursor);
        EXPECT_EQ(w->labl_ctlr_num[2 * k]->geometry().topLeft(), QPoint(lefts[k % 4] + 12, k < 4 ? 216 : 392));
        EXPECT_EQ(w->ValoreY[k]->geometry().topLeft(), QPoint(lefts[k % 4] + 72, k < 4 ? 232 : 408));
    }
    EXPECT_EQ(w->SSPanel1->geometry().height(), 81);
    EXPECT_EQ(w->Text14->geometry(), QRect(58, 2, 37, 23));
    EXPECT_EQ(w->Send_button->geometry(), QRect(182, 20, 105, 19));
    EXPECT_EQ(w->Send_button->text().toStdString(), "Send Current CCs");
    EXPECT_EQ(w->Text2->geometry(), QRect(630, 4, 25, 19));
    EXPECT_EQ(w->NoteOnCeck->text().toStdString(), "Activate Note");
    // Showing the window gave pad 0 the focus, which loaded its settings.
    EXPECT_EQ(w->Text4->text().toStdString(), "0.");
    TestEnv other;
    xyDefaults(other.state.panel(kNdx));
    XyPanel fresh(kNdx, other.env);
    fresh.loadFromRecord();
    EXPECT_EQ(fresh.Text4->text().toStdString(), "Text4") << "until a pad is first selected";
    EXPECT_EQ(fresh.Text7->text().toStdString(), "Linear");
    EXPECT_EQ(fresh.Text14->toPlainText().toStdString(), "14\n");
}

TEST_F(XyPanelTest, EveryCaptionOfTheToolStripShowsWhole) {
    // Captions are shown whole in the places the window gives them, whatever the system font.
    const auto labels = w->SSPanel1->findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 14);
    for (const QLabel* l : labels)
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
            << l->objectName().toStdString() << " '" << l->text().toStdString() << "'";
    EXPECT_LE(w->NoteOnCeck->sizeHint().width(), w->NoteOnCeck->width());
}

// ---- Keys ----

TEST_F(XyPanelTest, KeysReachingTheWindowGoToTheKeyboard) {
    pad(0)->setFocus();
    QTest::keyClick(pad(0), Qt::Key_A);
    EXPECT_TRUE(te.keys.downs.empty()) << "a pad's key goes nowhere";
    w->setFocus();
    pad(0)->clearFocus();
    QTest::keyPress(w.get(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(w.get(), Qt::Key_A, Qt::ShiftModifier);
    // Shift itself is a key: down before A, up after it.
    EXPECT_EQ(te.keys.downs, (std::vector<std::pair<int, int>>{{0x10, 1}, {0x41, 1}}));
    EXPECT_EQ(te.keys.ups, (std::vector<std::pair<int, int>>{{0x41, 1}, {0x10, 0}}));
}

// ---- Exports ----

TEST_F(XyPanelTest, ExportsOfTheWorkedExample) {
    rec().comments[3] = "cutoff";
    rec().comments[11] = "resonance";
    rec().curve[3] = 0.5f;  // exports never curve
    drag(3, {at(64, 100)});
    const std::string before = te.state.setup.BoardText = "old\r\n";
    QTest::mouseClick(w->ccCallButton, Qt::LeftButton);
    EXPECT_EQ(te.state.setup.BoardText, before + fixture("worked_ccs_call.txt"));
    te.state.setup.BoardText.clear();
    QTest::mouseClick(w->PfieldButton, Qt::LeftButton);
    QTest::mouseClick(w->ValuesList_button, Qt::LeftButton);
    EXPECT_EQ(te.state.setup.BoardText, fixture("worked_pfields.txt") + fixture("worked_values_list.txt"));
    EXPECT_EQ(te.board.shown, 3);
}

TEST_F(XyPanelTest, ValuesListUsesTheOffsetNumbers) {
    typeInto(w->Text1, "5");
    pad(0)->setFocus();
    QTest::mouseClick(w->ValuesList_button, Qt::LeftButton);
    const std::string& t = te.state.setup.BoardText;
    EXPECT_NE(t.find(";CC:5   val: 0. ~ \r\n;CC:6   val"), std::string::npos);
    EXPECT_NE(t.find(";CC:20   val: 0. ~ \r\n\r\n\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zelk
