// SPDX-License-Identifier: GPL-3.0-or-later
// The real prompts: a plain box titled "ZELK" with one OK, and the setup file dialog with its
// suffix, filter, overwrite question and starting folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "ui/QtPrompts.h"

using namespace zelk;

namespace {

// Runs `check` on the modal dialog of type T once it is up, then closes it with `close`.
template <class T>
void whenShown(const std::function<void(T&)>& check, const std::function<void(T&)>& close) {
    // The zero-delay single shot runs only once an event loop spins, which is the modal loop the
    // prompt call opens, so whenShown must be called before the prompt.
    QTimer::singleShot(0, [=] {
        // activeModalWidget gives the topmost modal widget; the cast yields null when none is up
        // or it is another type.
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        check(*d);
        close(*d);
    });
}

TEST(QtPrompts, MessageIsAPlainBoxTitledZelkWithOneOk) {
    QtPrompts prompts;
    bool seen = false;
    whenShown<QMessageBox>(
        [&](QMessageBox& box) {
            // seen proves the check ran; without it, a prompt that never showed a dialog would
            // pass, since no expectation inside would run.
            seen = true;
            EXPECT_EQ(box.windowTitle(), "ZELK");
            EXPECT_EQ(box.text(), "Fake MIDI error 2");
            EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
            EXPECT_EQ(box.buttons().size(), 1);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        },
        [](QMessageBox& box) { box.accept(); });
    // message blocks in the modal loop until the close callback accepts the box.
    prompts.message("Fake MIDI error 2");
    EXPECT_TRUE(seen);
}

TEST(QtPrompts, SaveDialogAddsTheSuffixAsksBeforeReplacingAndStartsAtHome) {
    QtPrompts prompts;
    bool seen = false;
    whenShown<QFileDialog>(
        [&](QFileDialog& d) {
            seen = true;
            EXPECT_EQ(d.windowTitle(), "Save Setup");
            EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(d.defaultSuffix(), "stp");
            // With DontConfirmOverwrite unset, the dialog asks before replacing an existing file.
            EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));
            // The pattern passed to saveFile reaches the dialog as its first name filter.
            EXPECT_TRUE(d.nameFilters().first().contains("*.stp"));
            EXPECT_EQ(QDir(d.directory()).absolutePath(), QDir::homePath());
        },
        [](QFileDialog& d) { d.reject(); });
    // Rejecting the dialog makes saveFile return nullopt instead of a path.
    EXPECT_EQ(prompts.saveFile("Save Setup", "*.stp"), std::nullopt);
    EXPECT_TRUE(seen);
}

TEST(QtPrompts, OpenDialogStartsInTheFolderOfThePatternAndReturnsTheChoice) {
    QtPrompts prompts;
    const QString dir = QDir::tempPath();
    whenShown<QFileDialog>(
        [&](QFileDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Open Setup");
            EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(QDir(d.directory()).absolutePath(), QDir(dir).absolutePath());
        },
        [&](QFileDialog& d) {
            d.selectFile(dir + "/chosen.stp");
            QMetaObject::invokeMethod(&d, "accept");
        });
    // openFile blocks until the close callback selects a file and accepts.
    const auto chosen = prompts.openFile("Open Setup", (dir + "/*.stp").toStdString());
    ASSERT_TRUE(chosen.has_value());
    // The returned choice is the absolute path of the selected file.
    EXPECT_EQ(*chosen, (QDir(dir).absolutePath() + "/chosen.stp").toStdString());
}

// A name typed without extension gets ".stp" in the Open dialog as in the Save dialog.
TEST(QtPrompts, OpenDialogAddsTheSuffixToANameWithoutOne) {
    QtPrompts prompts;
    const QString dir = QDir::tempPath();
    whenShown<QFileDialog>([](QFileDialog&) {},
                           [&](QFileDialog& d) {
                               // The name "typed" has no extension, so the expected result is
                               // "typed.stp" in the same folder.
                               d.selectFile(dir + "/typed");
                               QMetaObject::invokeMethod(&d, "accept");
                           });
    const auto chosen = prompts.openFile("Open Setup", (dir + "/*.stp").toStdString());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (QDir(dir).absolutePath() + "/typed.stp").toStdString());
}

}  // namespace
