// SPDX-License-Identifier: GPL-3.0-or-later
// Open Setup and Save Setup: dialogs, file names, captions, what load and save move between
// the record and the windows, and failures that change nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ShellFixture.h"
#include "shell/SetupCommands.h"
#include "support/FileSizeLimit.h"

using namespace zelk;
using namespace zelk::test;

namespace {

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes encoded(const SetupRecord& r) {
    Result<Bytes> b = encodeSetup(r);
    EXPECT_TRUE(b.ok());
    return b.value();
}

struct Started : ::testing::Test {
    Shell s;
    void SetUp() override { s.main->startUp(""); }
    std::vector<std::string> captions() {
        std::vector<std::string> c{s.mainCaption()};
        for (int i = 0; i < kPanelCount; ++i) c.push_back(s.caption(i));
        return c;
    }
};

TEST(Titles, PrefixAndSplit) {
    const struct {
        const char* title;
        const char* prefix;
    } rows[] = {{"live.stp", "live - "}, {"a.b.stp", "a.b - "}, {"abcd", " - "},
                {"abc", "abc - "},       {"x", "x - "},         {"Übung.stp", "Übung - "}};
    for (const auto& r : rows) EXPECT_EQ(titlePrefix(r.title), r.prefix) << r.title;

    std::string title, dir;
    splitFileName("/home/u/Setups/live.stp", title, dir);
    EXPECT_EQ(title, "live.stp");
    EXPECT_EQ(dir, "/home/u/Setups/");
    // A folder whose name contains the file's name still gives the folder.
    splitFileName("/x/live.stp.d/live.stp", title, dir);
    EXPECT_EQ(dir, "/x/live.stp.d/");
    splitFileName("live.stp", title, dir);
    EXPECT_EQ(title, "live.stp");
    EXPECT_EQ(dir, "");
}

TEST_F(Started, SetTitlesPutsTwoBlanksBeforeTheNumber) {
    setTitles(*s.main, "live - ");
    EXPECT_EQ(captions(), (std::vector<std::string>{"live - ZELK", "live - 7bit Sliders  1", "live - 7bit Sliders  2",
                                                    "live - 7bit Sliders  3", "live - 7bit Sliders  4",
                                                    "live - 14bit Sliders  1", "live - 14bit Sliders  2",
                                                    "live - XYin  1", "live - XYin  2", "live - Keyboard"}));
}

TEST_F(Started, OpenCancelledChangesNothing) {
    const SetupRecord before = s.state.setup;
    s.prompts.fileAnswers.push_back(std::nullopt);
    openSetup(*s.main);
    ASSERT_EQ(s.prompts.dialogs.size(), 1u);
    EXPECT_EQ(s.prompts.dialogs[0], (std::pair<std::string, std::string>{"Open Setup", "*.stp"}));
    EXPECT_EQ(s.state.setup, before);
    EXPECT_EQ(s.state.fileName, "");
    EXPECT_EQ(s.mainCaption(), "ZELK");
    EXPECT_TRUE(s.prompts.messages.empty());
}

TEST_F(Started, OpenSetsNamesCaptionsAndTheNextDialogs) {
    SetupRecord rec = savedSetup({2, 6});
    rec.Panels[3].comments[0] = "loaded";
    const std::string file = s.writeFile("live.stp", rec);
    const std::string dir = s.path("") + "/";
    s.log.clear();
    s.prompts.fileAnswers.push_back(file);
    openSetup(*s.main);

    EXPECT_EQ(s.state.setup, rec);
    EXPECT_EQ(s.state.fileName, file);
    EXPECT_EQ(s.state.fileTitle, "live.stp");
    EXPECT_EQ(s.state.fileDir, dir);
    EXPECT_EQ(s.mainCaption(), "live - ZELK");
    EXPECT_EQ(s.caption(1), "live - 7bit Sliders  2");
    EXPECT_EQ(s.caption(5), "live - 14bit Sliders  2");
    EXPECT_EQ(s.caption(8), "live - Keyboard");
    // Each open panel is filled while Updating and before it is shown, then laid out.
    EXPECT_EQ(s.log, (std::vector<std::string>{"update 2 updating hidden", "layout 2", "update 6 updating hidden",
                                               "layout 6"}));
    EXPECT_FALSE(s.state.fillingFromRecord);

    s.prompts.fileAnswers.push_back(std::nullopt);
    openSetup(*s.main);
    EXPECT_EQ(s.prompts.dialogs.back().second, dir + "*.stp");
    s.prompts.fileAnswers.push_back(std::nullopt);
    saveSetup(*s.main);
    EXPECT_EQ(s.prompts.dialogs.back(), (std::pair<std::string, std::string>{"Save Setup", file}));
}

TEST_F(Started, LoadAppliesDeviceAndOptions) {
    SetupRecord rec = savedSetup();
    rec.MidiOutDev = 1;
    rec.ShowPanels = 0;
    rec.UpdateOpt = 0;
    rec.ScrollAlways = kTrue;
    s.prompts.fileAnswers.push_back(s.writeFile("opts.stp", rec));
    openSetup(*s.main);
    EXPECT_EQ(s.port.openDevice, 1);
    EXPECT_FALSE(s.main->showToolbars());
    EXPECT_FALSE(s.main->updateOption());
    EXPECT_EQ(action(*s.main, "updateOptionAction")->text(), "On");
    EXPECT_TRUE(s.main->updateAlways());
    EXPECT_TRUE(box(*s.main, "updateAlwaysBox")->isChecked());
    EXPECT_FALSE(action(*s.main, "updateOnReleaseAction")->isChecked());
}

// Panels open on screen but closed in the file are closed; their records keep the file's value.
TEST_F(Started, LoadClosesPanelsTheSetupHasClosed) {
    for (int i : {0, 3, 8}) s.main->setPanelSwitch(i, true);
    SetupRecord rec = savedSetup({3});
    rec.Panels[0].is_open = 1;  // not -1: counts as closed
    s.prompts.fileAnswers.push_back(s.writeFile("closed.stp", rec));
    openSetup(*s.main);
    EXPECT_FALSE(s.main->panelSwitch(0));
    EXPECT_FALSE(s.panelShown(0));
    EXPECT_EQ(s.state.panel(0).is_open, 1);
    EXPECT_TRUE(s.main->panelSwitch(3));
    EXPECT_TRUE(s.panelShown(3));
    EXPECT_FALSE(s.main->panelSwitch(8));
    EXPECT_FALSE(panelAction(*s.main, 8)->isChecked());
}

// A device the system does not have: the error is shown, the rest of the setup applies.
TEST_F(Started, AMissingDeviceLeavesItClosedAndAppliesTheRest) {
    s.port.openOutput(0);
    SetupRecord rec = savedSetup({4});
    rec.MidiOutDev = 9;
    s.midi.failOpen = 2;
    s.prompts.fileAnswers.push_back(s.writeFile("gone.stp", rec));
    openSetup(*s.main);
    EXPECT_EQ(s.prompts.messages, std::vector<std::string>{"Fake MIDI error 2"});
    EXPECT_EQ(s.port.openDevice, kNoDevice);
    EXPECT_TRUE(s.main->panelSwitch(4));
    EXPECT_EQ(s.mainCaption(), "gone - ZELK");
    EXPECT_EQ(s.state.setup.MidiOutDev, 9);
}

// A failed load leaves the record, the names, the windows, the captions and the port as they were.
TEST_F(Started, FailedLoadLeavesEverythingUntouched) {
    SetupRecord rec = savedSetup({1});
    rec.MidiOutDev = 1;
    s.prompts.fileAnswers.push_back(s.writeFile("good.stp", rec));
    openSetup(*s.main);
    s.main->setPanelSwitch(7, true);
    s.main->setAutoNote(true);

    Bytes truncated = encoded(savedSetup({0, 2, 3}));
    truncated.resize(truncated.size() - 10);
    const std::string bad = s.path("bad.stp");
    {
        std::ofstream out(bad, std::ios::binary);
        out.write(reinterpret_cast<const char*>(truncated.data()), static_cast<std::streamsize>(truncated.size()));
    }
    for (const std::string& path : {bad, s.path("missing.stp"), s.path("")}) {
        SCOPED_TRACE(path);
        const SetupRecord setup = s.state.setup;
        const auto names = std::tuple(s.state.fileName, s.state.fileTitle, s.state.fileDir);
        const auto caps = captions();
        s.midi.clear();
        s.log.clear();
        s.prompts.messages.clear();
        s.prompts.fileAnswers.push_back(path);
        openSetup(*s.main);
        ASSERT_EQ(s.prompts.messages.size(), 1u);
        EXPECT_NE(s.prompts.messages[0].find(path), std::string::npos);
        EXPECT_EQ(s.state.setup, setup);
        EXPECT_EQ(std::tuple(s.state.fileName, s.state.fileTitle, s.state.fileDir), names);
        EXPECT_EQ(captions(), caps);
        EXPECT_TRUE(s.midi.calls.empty());
        EXPECT_TRUE(s.log.empty());
        EXPECT_EQ(s.port.openDevice, 1);
        for (int i = 0; i < kPanelCount; ++i) EXPECT_EQ(s.main->panelSwitch(i), i == 1 || i == 7) << i;
        EXPECT_TRUE(s.main->autoNote());
    }
}

TEST_F(Started, SaveBeforeAnyFileProposesThePattern) {
    s.prompts.fileAnswers.push_back(std::nullopt);
    saveSetup(*s.main);
    EXPECT_EQ(s.prompts.dialogs.back(), (std::pair<std::string, std::string>{"Save Setup", "*.stp"}));
    EXPECT_EQ(s.state.fileName, "");
}

// A save right after a start with nothing touched writes the documented 14412 bytes.
TEST_F(Started, SaveAfterPlainStartWritesTheDefaultFile) {
    const std::string file = s.path("fresh.stp");
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    const std::vector<char> bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), 14412u);
    const Bytes expected = encoded(defaultSavedSetup());
    const auto diff = std::mismatch(bytes.begin(), bytes.end(), expected.begin(),
                                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    EXPECT_EQ(diff.first - bytes.begin(), static_cast<long>(bytes.size()));
    Result<SetupRecord> back = readSetupFile(file);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->KbdEvents, defaultSavedSetup().KbdEvents);
    EXPECT_EQ(back->KeyMap, defaultSavedSetup().KeyMap);
    for (int i = 0; i < kPanelCount; ++i) EXPECT_EQ(back->Panels[i], defaultSavedSetup().Panels[i]) << i;
    EXPECT_EQ(back->UpdateOpt, 1);
    EXPECT_EQ(back->ShowPanels, 1);
    EXPECT_EQ(back->ScrollAlways, 0);
    EXPECT_EQ(s.mainCaption(), "fresh - ZELK");
    EXPECT_EQ(s.caption(4), "fresh - 14bit Sliders  1");
    EXPECT_EQ(s.state.fileTitle, "fresh.stp");
}

// Only the open slider and pad panels are asked for their state; the options are snapshots.
TEST_F(Started, SaveCollectsOpenPanelsAndOptions) {
    for (int i : {3, 6, 8}) s.main->setPanelSwitch(i, true);
    s.main->setUpdateOption(false);
    action(*s.main, "updateAlwaysAction")->trigger();
    s.main->setShowToolbars(false);
    s.log.clear();
    const std::string file = s.path("state.stp");
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    EXPECT_EQ(s.log, (std::vector<std::string>{"store 3", "store 6"}));
    Result<SetupRecord> back = readSetupFile(file);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->Panels[3].values[0], 103);
    EXPECT_EQ(back->Panels[1].values[0], 0);
    EXPECT_EQ(back->Panels[8].is_open, kTrue);
    EXPECT_EQ(back->UpdateOpt, 0);
    EXPECT_EQ(back->ScrollAlways, kTrue);
    EXPECT_EQ(back->ShowPanels, 0);
    EXPECT_EQ(back.value(), s.state.setup);
}

// Load a file with no panel open and save it under the same name: the same bytes.
TEST_F(Started, LoadThenSaveGivesTheSameBytes) {
    SetupRecord rec = savedSetup();
    rec.MidiOutDev = 1;
    rec.BoardText = "a\r\nb\r\n";
    rec.Panels[2].comments[5] = "Cutoff";
    const std::string file = s.writeFile("same.stp", rec);
    const std::vector<char> before = fileBytes(file);
    s.prompts.fileAnswers.push_back(file);
    openSetup(*s.main);
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    EXPECT_EQ(fileBytes(file), before);
}

// A save that fails says why and leaves the old file byte for byte; names and captions stay.
TEST_F(Started, FailedSaveLeavesTheOldFile) {
    const std::string file = s.writeFile("keep.stp", savedSetup({5}));
    s.prompts.fileAnswers.push_back(file);
    openSetup(*s.main);
    const std::vector<char> before = fileBytes(file);
    const auto caps = captions();

    s.state.setup.BoardText = std::string(70000, 'x');  // longer than a text can be stored
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_NE(s.prompts.messages[0].find(file), std::string::npos);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(captions(), caps);

    // A folder that does not exist, and a folder in place of the file.
    s.state.setup.BoardText = "ok";
    for (const std::string& bad : {s.path("no/such/dir/x.stp"), s.path("")}) {
        s.prompts.messages.clear();
        s.prompts.fileAnswers.push_back(bad);
        saveSetup(*s.main);
        EXPECT_EQ(s.prompts.messages.size(), 1u) << bad;
        EXPECT_EQ(s.state.fileName, file);
        EXPECT_EQ(captions(), caps);
    }
    EXPECT_EQ(fileBytes(file), before);
}

// A Copy Board too long for the file: the message says to copy the text out and clear the
// board, which the user can do, and after Clear CopyBoard the save goes through. A comment
// that is too long is shortened in its box.
TEST_F(Started, ATooLongCopyBoardSaysToClearItAndClearingLetsTheSaveThrough) {
    s.main->copyBoard().appendText(std::string(70000, 'x'));  // as the panels' exports add to it
    const std::string file = s.path("board.stp");
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    const std::string& said = s.prompts.messages[0];
    EXPECT_NE(said.find("70000 bytes long"), std::string::npos) << said;
    EXPECT_NE(said.find("Copy what you want to keep out of the Copy Board (Open CopyBoard), empty it with Clear "
                        "CopyBoard, then save again."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Shorten"), std::string::npos) << said;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));

    button(*s.main, "clearBoardButton")->click();
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    EXPECT_EQ(s.prompts.messages.size(), 1u);
    const Result<SetupRecord> back = readSetupFile(file);
    ASSERT_TRUE(back.ok()) << back.message();
    EXPECT_EQ(back.value().BoardText, "");

    s.state.setup.Panels[2].comments[5] = std::string(70000, 'c');
    s.prompts.fileAnswers.push_back(file);
    saveSetup(*s.main);
    ASSERT_EQ(s.prompts.messages.size(), 2u);
    EXPECT_NE(s.prompts.messages[1].find("Panels[2].comments[5]"), std::string::npos) << s.prompts.messages[1];
    EXPECT_NE(s.prompts.messages[1].find("Shorten it and save again."), std::string::npos);
    EXPECT_EQ(s.prompts.messages[1].find("CopyBoard"), std::string::npos);
}

// A write that fails half-way, as on a full disk: the old file stays byte for byte, nothing
// else is left in its folder, the message says why, and the captions do not change.
TEST_F(Started, SaveOnAFullDiskLeavesTheOldFile) {
    const std::string file = s.writeFile("full.stp", savedSetup({5}));
    s.prompts.fileAnswers.push_back(file);
    openSetup(*s.main);
    const std::vector<char> before = fileBytes(file);
    const auto caps = captions();
    const auto filesBefore = QDir(QFileInfo(QString::fromStdString(file)).path()).entryList(QDir::Files);

    s.state.setup.BoardText = std::string(20000, 'x');
    s.prompts.fileAnswers.push_back(file);
    {
        test::FileSizeLimit full(8192);
        saveSetup(*s.main);
    }
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_NE(s.prompts.messages[0].find(file), std::string::npos);
    EXPECT_NE(s.prompts.messages[0].find(std::strerror(EFBIG)), std::string::npos) << s.prompts.messages[0];
    EXPECT_NE(s.prompts.messages[0].find("unchanged"), std::string::npos);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(QDir(QFileInfo(QString::fromStdString(file)).path()).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(captions(), caps);
}

// A FIFO (or any other file that is not a regular one) is refused at once, not waited on.
TEST_F(Started, OpeningAFifoIsRefused) {
    const std::string fifo = s.path("fifo.stp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    s.prompts.fileAnswers.push_back(fifo);
    openSetup(*s.main);
    ASSERT_EQ(s.prompts.messages.size(), 1u);
    EXPECT_NE(s.prompts.messages[0].find("not a regular file"), std::string::npos) << s.prompts.messages[0];
    EXPECT_EQ(s.state.fileName, "");
}

TEST_F(Started, ShortTitlesAreUsedWhole) {
    s.prompts.fileAnswers.push_back(s.path("ab"));
    saveSetup(*s.main);
    EXPECT_EQ(s.mainCaption(), "ab - ZELK");
    EXPECT_EQ(s.caption(0), "ab - 7bit Sliders  1");
}

}  // namespace

namespace {

// A link whose target is not there yet: the target is made, the link stays.
TEST_F(Started, SaveOntoADanglingLinkMakesItsTarget) {
    const std::string target = s.path("made.stp");
    const std::string link = s.path("dangling.stp");
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(link)));
    s.prompts.fileAnswers.push_back(link);
    saveSetup(*s.main);
    EXPECT_TRUE(s.prompts.messages.empty());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    EXPECT_TRUE(readSetupFile(target).ok());
}

// Saving onto a link to a setup kept elsewhere writes the file it points at and keeps the link.
TEST_F(Started, SaveOntoALinkWritesItsTargetAndKeepsTheLink) {
    const std::string target = s.writeFile("kept.stp", savedSetup());
    const std::string link = s.path("link.stp");
    ASSERT_TRUE(QFile::link(QString::fromStdString(target), QString::fromStdString(link)));
    s.state.setup.BoardText = "through the link";
    s.prompts.fileAnswers.push_back(link);
    saveSetup(*s.main);
    EXPECT_TRUE(s.prompts.messages.empty());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    Result<SetupRecord> back = readSetupFile(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value().BoardText, "through the link");
}

}  // namespace
