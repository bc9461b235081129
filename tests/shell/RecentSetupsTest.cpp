// SPDX-License-Identifier: GPL-3.0-or-later
// File > Recent Setups: the last eight setups opened or saved, kept in the settings, opened
// by their number, gone when their file is, and cleared on request.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "ShellFixture.h"
#include "shell/SetupCommands.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// A main window whose settings are a file in a folder of its own.
struct Recent : ::testing::Test {
    QTemporaryDir settingsDir;
    QString settingsFile = settingsDir.filePath(QStringLiteral("zelk.conf"));
    Shell s;

    void SetUp() override {
        keepSettings(s);
        s.main->startUp("");
    }
    void keepSettings(Shell& shell) {
        shell.main->recentSetups().keepIn(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat));
    }
    QMenu* menu(Shell& shell) { return control<QMenu>(*shell.main, QStringLiteral("recentSetupsMenu")); }

    // The menu as the user sees it when it opens: the texts of its items, separators as "-".
    std::vector<std::string> shown(Shell& shell) {
        QMenu* m = menu(shell);
        m->popup(QPoint(0, 0));
        std::vector<std::string> texts;
        for (QAction* a : m->actions())
            texts.push_back(a->isSeparator() ? "-" : a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
        m->hide();
        return texts;
    }
    std::vector<std::string> shown() { return shown(s); }

    // Opens `file` through Open Setup's dialog.
    void open(const std::string& file) {
        s.prompts.fileAnswers.push_back(file);
        openSetup(*s.main);
    }
};

TEST_F(Recent, OpenedAndSavedSetupsAreListedMostRecentFirstNumberedAndKept) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"-", "Clear Recent Setups (off)"}));

    std::vector<std::string> files;
    for (char c = 'a'; c <= 'i'; ++c) files.push_back(s.writeFile(std::string(1, c) + ".stp", savedSetup()));
    for (const std::string& f : files) open(f);
    const std::string saved = s.path("Tom & Jerry.stp");
    s.prompts.fileAnswers.push_back(saved);
    saveSetup(*s.main);
    ASSERT_TRUE(s.prompts.messages.empty()) << s.prompts.messages.front();

    // Eight, the save first; the two opened first have dropped off. "&" shows as itself.
    const std::vector<std::string> expected = {"&1 " + s.path("Tom && Jerry.stp"),
                                               "&2 " + files[8],
                                               "&3 " + files[7],
                                               "&4 " + files[6],
                                               "&5 " + files[5],
                                               "&6 " + files[4],
                                               "&7 " + files[3],
                                               "&8 " + files[2],
                                               "-",
                                               "Clear Recent Setups"};
    EXPECT_EQ(shown(), expected);

    // Opening one again moves it to the top, once.
    open(files[5]);
    std::vector<std::string> now = shown();
    EXPECT_EQ(now[0], "&1 " + files[5]);
    EXPECT_EQ(now[1], "&2 " + s.path("Tom && Jerry.stp"));
    EXPECT_EQ(now[6], "&7 " + files[3]);
    EXPECT_EQ(now[7], "&8 " + files[2]);
    EXPECT_EQ(now.size(), 10u);

    // The next run finds them in the settings.
    Shell next;
    keepSettings(next);
    EXPECT_EQ(shown(next), now);
    EXPECT_EQ(QSettings(settingsFile, QSettings::IniFormat).value("recentSetups").toStringList().size(), 8);
}

TEST_F(Recent, ASetupLoadedAtStartIsListedToo) {
    Shell other;
    keepSettings(other);
    const std::string file = other.writeFile("start.stp", savedSetup({4}));
    other.main->startUp(file);
    EXPECT_EQ(shown(other), (std::vector<std::string>{"&1 " + file, "-", "Clear Recent Setups"}));
}

// At start-up the settings file is written once the windows are up: when the program gets to
// its event loop, the file holds the setup named on the command line.
TEST_F(Recent, TheSetupLoadedAtStartIsInTheSettingsFileOnceTheProgramRuns) {
    Shell other;
    keepSettings(other);
    const std::string file = other.writeFile("start.stp", savedSetup({4}));
    other.main->startUp(file);
    QCoreApplication::processEvents();
    EXPECT_EQ(QSettings(settingsFile, QSettings::IniFormat).value("recentSetups").toStringList(),
              QStringList{QString::fromStdString(file)});
}

// Its number opens an entry as Open Setup opens the file its dialog chose.
TEST_F(Recent, ItsNumberOpensAnEntryAsOpenSetupDoes) {
    const std::string first = s.writeFile("first.stp", savedSetup({1}));
    const std::string second = s.writeFile("second.stp", savedSetup({2, 6}));
    open(first);
    open(second);
    ASSERT_EQ(s.mainCaption(), "second - ZELK");
    const std::size_t dialogs = s.prompts.dialogs.size();

    QMenu* m = menu(s);
    m->popup(QPoint(0, 0));
    QTest::keyClick(m, Qt::Key_2);

    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(s.prompts.dialogs.size(), dialogs);  // no file dialog
    EXPECT_TRUE(s.prompts.messages.empty());
    EXPECT_EQ(s.state.fileName, first);
    EXPECT_EQ(s.mainCaption(), "first - ZELK");
    EXPECT_EQ(s.caption(1), "first - 7bit Sliders  2");
    EXPECT_TRUE(s.main->panelSwitch(1));
    EXPECT_FALSE(s.main->panelSwitch(2));
    EXPECT_FALSE(s.main->panelSwitch(6));
    EXPECT_EQ(s.main->setupDialogFileName, first);
    EXPECT_EQ(shown()[0], "&1 " + first);
}

// A file that has gone is dropped when the menu opens; one that goes while the menu is open
// is reported when chosen, dropped, and the current setup stays.
TEST_F(Recent, EntriesWhoseFileHasGoneAreDropped) {
    const std::string a = s.writeFile("a.stp", savedSetup());
    const std::string b = s.writeFile("b.stp", savedSetup());
    const std::string c = s.writeFile("c.stp", savedSetup({3}));
    open(a);
    open(b);
    open(c);
    ASSERT_EQ(std::remove(b.c_str()), 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"&1 " + c, "&2 " + a, "-", "Clear Recent Setups"}));

    QMenu* m = menu(s);
    m->popup(QPoint(0, 0));
    ASSERT_EQ(std::remove(a.c_str()), 0);
    QTest::keyClick(m, Qt::Key_2);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_NE(s.prompts.messages[0].find("The setup file \"" + a + "\" could not be loaded"), std::string::npos)
        << s.prompts.messages[0];
    EXPECT_NE(s.prompts.messages[0].find("The current setup is unchanged."), std::string::npos);
    EXPECT_EQ(s.state.fileName, c);
    EXPECT_EQ(s.mainCaption(), "c - ZELK");
    EXPECT_TRUE(s.main->panelSwitch(3));
    EXPECT_EQ(QSettings(settingsFile, QSettings::IniFormat).value("recentSetups").toStringList(),
              QStringList{QString::fromStdString(c)});
    EXPECT_EQ(shown(), (std::vector<std::string>{"&1 " + c, "-", "Clear Recent Setups"}));
}

TEST_F(Recent, ClearRecentSetupsEmptiesTheList) {
    open(s.writeFile("a.stp", savedSetup()));
    open(s.writeFile("b.stp", savedSetup()));
    ASSERT_EQ(shown().size(), 4u);
    control<QAction>(*s.main, QStringLiteral("clearRecentSetupsAction"))->trigger();
    EXPECT_EQ(shown(), (std::vector<std::string>{"-", "Clear Recent Setups (off)"}));
    EXPECT_FALSE(QSettings(settingsFile, QSettings::IniFormat).contains("recentSetups"));
    EXPECT_EQ(s.mainCaption(), "b - ZELK");  // the setup itself stays
}

}  // namespace
