// SPDX-License-Identifier: GPL-3.0-or-later
// Every control that does something says what in its tool tip, and names its shortcut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "ShellFixture.h"
#include "shell/MidiDeviceDialog.h"

using namespace zelk;
using namespace zelk::test;

namespace {

std::string name(const QObject* o) {
    return o->objectName().isEmpty() ? std::string(o->metaObject()->className()) : o->objectName().toStdString();
}

// The controls under `area` that act: buttons, check and radio boxes, text boxes, lists and
// the offset bars. Labels, frames and the on-screen keys are not among them.
std::vector<QWidget*> controlsIn(const QWidget* area) {
    std::vector<QWidget*> found;
    for (QWidget* w : area->findChildren<QWidget*>()) {
        const bool acts = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                          qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w);
        // The on-screen keys play events; their numbers show where they are.
        if (acts && !w->objectName().startsWith(QLatin1String("key"))) found.push_back(w);
    }
    return found;
}

void expectTips(const std::vector<QWidget*>& controls) {
    ASSERT_FALSE(controls.empty());
    for (const QWidget* w : controls) EXPECT_FALSE(w->toolTip().trimmed().isEmpty()) << name(w);
}

TEST(ToolTips, EveryButtonAndSwitchOfTheMainWindowHasOne) {
    Shell s;
    expectTips(controlsIn(control<QWidget>(*s.main, QStringLiteral("buttonArea"))));
    // The file and MIDI buttons name the shortcut of the same command.
    EXPECT_EQ(button(*s.main, "openSetupButton")->toolTip(), "Open a setup file (Ctrl+O)");
    EXPECT_EQ(button(*s.main, "saveSetupButton")->toolTip(), "Save the setup to a file (Ctrl+S)");
    EXPECT_TRUE(button(*s.main, "midiSetupButton")->toolTip().endsWith(QLatin1String("(Ctrl+M)")));
    EXPECT_EQ(panelSwitchBox(*s.main, 4)->toolTip(), "Open or close the 14 bit Sliders 1 window");
}

// Every menu item has a tool tip that its menu shows and a status tip; an item with a
// shortcut names it.
TEST(ToolTips, EveryMenuItemHasOneAndNamesItsShortcut) {
    Shell s;
    std::vector<QMenu*> menus;
    for (QAction* top : s.main->menuBar()->actions()) menus.push_back(top->menu());
    for (std::size_t k = 0; k < menus.size(); ++k)
        for (QAction* a : menus[k]->actions())
            if (a->menu()) menus.push_back(a->menu());
    ASSERT_GE(menus.size(), 7u);  // File, Recent Setups, View, windows, Settings, its display menu, About

    int withShortcut = 0;
    for (QMenu* menu : menus) {
        SCOPED_TRACE(menu->title().toStdString());
        EXPECT_TRUE(menu->toolTipsVisible());
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            const QString text = a->text().remove(QLatin1Char('&'));
            EXPECT_FALSE(a->toolTip().isEmpty()) << text.toStdString();
            EXPECT_NE(a->toolTip(), text) << "no tip of its own: " << text.toStdString();
            EXPECT_EQ(a->statusTip(), a->toolTip()) << text.toStdString();
            if (!a->shortcut().isEmpty()) {
                ++withShortcut;
                EXPECT_TRUE(a->toolTip().endsWith("(" + a->shortcut().toString(QKeySequence::NativeText) + ")"))
                    << a->toolTip().toStdString();
            }
        }
    }
    EXPECT_GE(withShortcut, 3);  // Open Setup, Save Setup, Midi Setup at least
}

TEST(ToolTips, EveryControlOfThePanelsToolStripsHasOne) {
    Shell s(false);  // the real panels
    for (int i : {0, 4, 6}) {
        SCOPED_TRACE(i);
        expectTips(controlsIn(control<QWidget>(*s.main->panelWindow(i).widget(), QStringLiteral("toolStrip"))));
    }
    QWidget* keyboard = s.main->panelWindow(kKeyboardPanel).widget();
    expectTips(controlsIn(control<QWidget>(*keyboard, QStringLiteral("editStrip"))));
    std::vector<QWidget*> offsets;
    for (const char* n : {"data1OffsetBar", "data2OffsetBar", "data1OffsetBox", "data2OffsetBox"})
        offsets.push_back(control<QWidget>(*keyboard, QString::fromLatin1(n)));
    expectTips(offsets);
    EXPECT_EQ(control<QWidget>(*keyboard, QStringLiteral("setButton1"))->toolTip(),
              "The keys play the events 192 to 383");
}

TEST(ToolTips, TheMidiDeviceDialogsListsAndButtonsHaveOne) {
    Shell s;
    expectTips(controlsIn(&s.main->midiDeviceDialog()));
}

}  // namespace
