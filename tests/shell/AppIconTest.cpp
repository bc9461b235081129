// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon and the button icons come from its own resources, and every window
// shows the program's icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ShellFixture.h"
#include "shell/AboutWindow.h"
#include "shell/AppIcon.h"
#include "shell/Application.h"
#include "shell/MidiDeviceDialog.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// Returns an empty array when the file cannot be opened; the caller treats that as a missing file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Converting to ARGB32 gives one fixed pixel format, so images and pixel colours compare alike
// whatever format the pixmap used.
QImage image(const QIcon& icon, int size) { return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(AppIcon, IsTheDesktopsPictureBuiltIntoTheProgram) {
    // The source-tree copy is found relative to the ZELK_TEST_DATA folder. The resource built into
    // the program must match it byte for byte.
    const QString installed = QString::fromLocal8Bit(qgetenv("ZELK_TEST_DATA")) + "/../../data/io.github.zelk.ZELK.svg";
    const QByteArray svg = fileBytes(installed);
    ASSERT_FALSE(svg.isEmpty()) << installed.toStdString();
    EXPECT_EQ(fileBytes(QStringLiteral(":/icons/io.github.zelk.ZELK.svg")), svg);

    const QIcon icon = appIcon();
    ASSERT_FALSE(icon.isNull());
    // Each square size must appear in the icon's own list of available sizes.
    for (int s : {16, 32, 48, 64}) EXPECT_TRUE(icon.availableSizes().contains(QSize(s, s))) << s;
    // At 64 pixels the picture is drawn one to one: the dark square, a thumb, the clear corner.
    const QImage at64 = image(icon, 64);
    ASSERT_EQ(at64.size(), QSize(64, 64));
    EXPECT_EQ(at64.pixelColor(6, 32), QColor(0x2b, 0x2f, 0x55));
    EXPECT_EQ(at64.pixelColor(18, 38), QColor(0xff, 0xa0, 0x30));
    EXPECT_EQ(at64.pixelColor(0, 0).alpha(), 0);
}

// After prepareApplication the application icon must be set, and every listed window must share
// it. An equal cache key means the same icon, and the 32-pixel image must match the one from
// appIcon.
TEST(AppIcon, EveryWindowShowsTheProgramsIcon) {
    prepareApplication();
    const QIcon app = QApplication::windowIcon();
    ASSERT_FALSE(app.isNull());
    const QImage expected = image(appIcon(), 32);

    Shell s(false);  // the real panels
    AboutWindow about;
    const std::pair<const char*, QWidget*> windows[] = {
        {"main window", s.main.get()},
        {"About window", &about},
        {"7-bit panel", s.main->panelWindow(0).widget()},
        {"XY panel", s.main->panelWindow(6).widget()},
        {"keyboard", s.main->panelWindow(kKeyboardPanel).widget()},
        {"MIDI device dialog", &s.main->midiDeviceDialog()},
    };
    for (const auto& [name, w] : windows) {
        SCOPED_TRACE(name);
        const QIcon icon = w->windowIcon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.cacheKey(), app.cacheKey());
        EXPECT_EQ(image(icon, 32), expected);
    }
    // The application icon is cleared afterwards so later tests start without it.
    QApplication::setWindowIcon(QIcon());
}

// An icon theme that has the names the buttons once asked for, all red.
struct RedTheme {
    QTemporaryDir dir;
    QStringList oldPaths = QIcon::themeSearchPaths();
    QString oldName = QIcon::themeName();
    // The folder and index are written before the theme is made current. The previous search paths
    // and name are saved in member initialisers so the destructor can restore them.
    RedTheme() {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("red/16x16/actions"));
        QFile index(root.filePath(QStringLiteral("red/index.theme")));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=red\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // Every icon is a plain red 16 by 16 square, so any button icon taken from this theme is
        // red at its centre.
        for (const char* name : {"document-open", "document-save", "audio-card"})
            red.save(root.filePath(QStringLiteral("red/16x16/actions/%1.png").arg(QString::fromLatin1(name))));
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName(QStringLiteral("red"));
    }
    ~RedTheme() {
        QIcon::setThemeSearchPaths(oldPaths);
        QIcon::setThemeName(oldName);
    }
};

// The assert first proves the theme is active. Each button's icon must then equal the built-in
// resource icon, must not be red, and must not be transparent at its centre.
TEST(AppIcon, TheFileAndMidiButtonsTakeNoIconFromTheTheme) {
    RedTheme theme;
    ASSERT_EQ(image(QIcon::fromTheme(QStringLiteral("document-open")), 16).pixelColor(8, 8), QColor(Qt::red));

    Shell s;
    const std::pair<const char*, const char*> buttons[] = {
        {"openSetupButton", "document-open"}, {"saveSetupButton", "document-save"}, {"midiSetupButton", "midi-setup"}};
    for (const auto& [name, icon] : buttons) {
        SCOPED_TRACE(name);
        const QImage shown = image(button(*s.main, QString::fromLatin1(name))->icon(), 16);
        EXPECT_EQ(shown, image(resourceIcon(icon), 16));
        EXPECT_NE(shown.pixelColor(8, 8), QColor(Qt::red));
        EXPECT_GT(shown.pixelColor(8, 8).alpha(), 0);
    }
}

}  // namespace
