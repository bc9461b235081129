// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtMessages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace zelk {

namespace {

QtMessageHandler defaultHandler = nullptr;
bool showAllMessages = false;
bool openingDisplay = false;
std::vector<PlatformNote> platformNotes;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (openingDisplay && type != QtFatalMsg && category.startsWith("qt.qpa"))
        platformNotes.push_back({category.toStdString(), text.toStdString()});
    const bool shown = showAllMessages || type == QtCriticalMsg || (type == QtFatalMsg && !openingDisplay);
    if (shown) {
        if (defaultHandler)
            defaultHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    if (type == QtFatalMsg && openingDisplay) {
        // Qt would abort; nothing is running yet that needs to be ended.
        const std::string line = displayFailureLine(platformNotes, qEnvironmentVariable("DISPLAY").toStdString(),
                                                    qEnvironmentVariable("WAYLAND_DISPLAY").toStdString());
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
}

bool isConnectionNote(const PlatformNote& n) { return n.category == "qt.qpa.xcb" || n.category == "qt.qpa.wayland"; }

}  // namespace

void installQtMessageHandler(bool showAll) {
    showAllMessages = showAll;
    defaultHandler = qInstallMessageHandler(handleMessage);
}

void beginOpeningDisplay() {
    platformNotes.clear();
    openingDisplay = true;
}

void endOpeningDisplay() {
    openingDisplay = false;
    platformNotes.clear();
}

std::string displayFailureLine(const std::vector<PlatformNote>& notes, const std::string& display,
                               const std::string& waylandDisplay) {
    if (display.empty() && waylandDisplay.empty())
        return "zelk: cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
               "run ZELK inside a desktop session or set DISPLAY";
    std::string names;
    if (!display.empty()) names = "'" + display + "'";
    if (!waylandDisplay.empty()) names += (names.empty() ? "'" : " or '") + waylandDisplay + "'";
    bool noAnswer = false;
    for (const PlatformNote& n : notes) noAnswer = noAnswer || isConnectionNote(n);
    if (noAnswer) {
        const char* who = waylandDisplay.empty() ? "no X server answers there"
                          : display.empty()      ? "no Wayland compositor answers there"
                                                 : "no X server or Wayland compositor answers";
        return "zelk: cannot open the display " + names + " (" + who +
               "); set DISPLAY or run ZELK inside a desktop session";
    }
    // Not a display that does not answer: the platform plugin itself could not be started.
    const std::string why = notes.empty() ? "no Qt platform plugin could be started" : notes.back().text;
    return "zelk: cannot open the display " + names + " (" + why + "); set ZELK_DEBUG=1 to see Qt's messages";
}

}  // namespace zelk
