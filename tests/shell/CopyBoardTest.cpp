// SPDX-License-Identifier: GPL-3.0-or-later
// The Copy Board: BoardText is the master copy, the window only a view of it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTest>

#include "ShellFixture.h"
#include "ui/Twips.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// Each test gets a fresh shell that has started with no setup file and shows the main window.
// board() is null while the Copy Board window is not open.
struct BoardTest : ::testing::Test {
    Shell s;
    void SetUp() override {
        s.main->startUp("");
        s.main->show();
    }
    CopyBoardWindow* board() { return s.main->copyBoard().window(); }
    QPlainTextEdit* textBox() { return control<QPlainTextEdit>(*board(), "textBox"); }
    QString shown() { return textBox()->toPlainText(); }
};

TEST_F(BoardTest, ClearWhileClosedEmptiesTheTextAndShowsNothing) {
    // BoardText keeps CR LF line ends while the text box shows plain LF, as the expected strings
    // below show.
    s.state.setup.BoardText = "old\r\n";
    // Clearing while closed must empty the text without opening the window.
    QTest::mouseClick(button(*s.main, "clearBoardButton"), Qt::LeftButton);
    EXPECT_EQ(s.state.setup.BoardText, "");
    EXPECT_EQ(board(), nullptr);
    QTest::mouseClick(button(*s.main, "openBoardButton"), Qt::LeftButton);
    ASSERT_NE(board(), nullptr);
    EXPECT_TRUE(board()->isVisible());
    EXPECT_EQ(shown(), "");
}

// Typing in the box never writes back to BoardText. Opening again reloads the box from BoardText
// and drops what was typed.
TEST_F(BoardTest, OpenAgainReplacesWhatWasTyped) {
    s.state.setup.BoardText = "line 1\r\nline 2\r\n";
    action(*s.main, "openBoardAction")->trigger();
    EXPECT_EQ(board()->windowTitle(), "Slider Copy Board");
    EXPECT_EQ(shown(), "line 1\nline 2\n");
    textBox()->moveCursor(QTextCursor::End);
    QTest::keyClicks(textBox(), "typed");
    EXPECT_EQ(shown(), "line 1\nline 2\ntyped");
    EXPECT_EQ(s.state.setup.BoardText, "line 1\r\nline 2\r\n");
    action(*s.main, "openBoardAction")->trigger();
    EXPECT_EQ(shown(), "line 1\nline 2\n");
}

TEST_F(BoardTest, AppendShowsTheWholeTextWithTheCaretAtTheEnd) {
    s.state.setup.BoardText = "first\r\n";
    // appendText both adds to BoardText and opens the window, with the caret after the last
    // character and no line wrapping.
    s.main->copyBoard().appendText("second\r\nthird\r\n");
    EXPECT_EQ(s.state.setup.BoardText, "first\r\nsecond\r\nthird\r\n");
    ASSERT_NE(board(), nullptr);
    EXPECT_TRUE(board()->isVisible());
    EXPECT_EQ(shown(), "first\nsecond\nthird\n");
    EXPECT_EQ(textBox()->textCursor().position(), shown().size());
    EXPECT_EQ(textBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// The first open uses 10440 by 6660 twips. Each side is then held at no less than 1800 twips while
// the other keeps the size asked for, and after layout the text box fills the whole window.
TEST_F(BoardTest, HeldAtLeast1800TwipsEachWay) {
    s.main->copyBoard().open();
    EXPECT_EQ(board()->size(), QSize(twipsToPx(10440), twipsToPx(6660)));
    board()->resize(50, 400);
    EXPECT_EQ(board()->size(), QSize(twipsToPx(1800), 400));
    board()->resize(300, 10);
    EXPECT_EQ(board()->size(), QSize(300, twipsToPx(1800)));
    QCoreApplication::processEvents();
    EXPECT_EQ(textBox()->geometry(), board()->rect());
}

// Closing discards the window; the next open makes it anew at its first place.
TEST_F(BoardTest, CloseDiscardsTheWindowButNotTheText) {
    s.state.setup.BoardText = "kept\r\n";
    s.main->copyBoard().open();
    QPointer<CopyBoardWindow> first = board();
    first->resize(500, 500);
    first->close();
    // The window is only destroyed when the DeferredDelete events are flushed, so the guarded
    // pointer becomes null only after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(board(), nullptr);
    EXPECT_EQ(s.state.setup.BoardText, "kept\r\n");
    s.main->copyBoard().open();
    // The size returns to the first-open size, not the 500 by 500 it was resized to.
    EXPECT_EQ(board()->size(), QSize(twipsToPx(10440), twipsToPx(6660)));
    EXPECT_EQ(shown(), "kept\n");
}

// A load while the board is shown leaves the old text in the box until the next open.
TEST_F(BoardTest, LoadKeepsTheShownTextUntilOpenedAgain) {
    s.state.setup.BoardText = "before\r\n";
    s.main->copyBoard().open();
    SetupRecord rec = savedSetup();
    rec.BoardText = "loaded\r\n";
    s.prompts.fileAnswers.push_back(s.writeFile("board.stp", rec));
    // The load replaces BoardText, but the window already open is not refreshed.
    action(*s.main, "openSetupAction")->trigger();
    EXPECT_EQ(shown(), "before\n");
    s.main->copyBoard().open();
    EXPECT_EQ(shown(), "loaded\n");
}

// Two exports then a save: both blocks are in the file, lines ending CR LF.
TEST_F(BoardTest, SavedFileHoldsEveryExport) {
    // Both appends build up in BoardText, and saving writes it unchanged, CR LF included.
    s.main->copyBoard().appendText("a 1\r\n");
    s.main->copyBoard().appendText("b 2\r\n");
    const std::string file = s.path("exports.stp");
    s.prompts.fileAnswers.push_back(file);
    action(*s.main, "saveSetupAction")->trigger();
    Result<SetupRecord> back = readSetupFile(file);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->BoardText, "a 1\r\nb 2\r\n");
}

}  // namespace
