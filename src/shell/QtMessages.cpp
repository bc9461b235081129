// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtMessages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace zelk {

namespace {

// The handler Qt had before handleMessage was installed. When Qt had none it is null, and shown
// messages then go straight to stderr as one line each.
QtMessageHandler defaultHandler = nullptr;
bool showAllMessages = false;
bool openingDisplay = false;
// These are platform plugin messages gathered while the display is being opened.
// beginOpeningDisplay and endOpeningDisplay both clear the list, so a failure line only sees notes
// from the current opening.
std::vector<PlatformNote> platformNotes;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    // The fatal message itself is never noted. The list keeps what the plugin said before giving
    // up, and its last entry can become the reason given in displayFailureLine.
    if (openingDisplay && type != QtFatalMsg && category.startsWith("qt.qpa"))
        platformNotes.push_back({category.toStdString(), text.toStdString()});
    // Without showAll, a warning or info message is dropped and a critical one is shown. A fatal
    // one is shown only outside the opening of the display, because there it is replaced by the
    // line built below.
    const bool shown = showAllMessages || type == QtCriticalMsg || (type == QtFatalMsg && !openingDisplay);
    if (shown) {
        if (defaultHandler)
            defaultHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    if (type == QtFatalMsg && openingDisplay) {
        // Qt would abort. Nothing needs to be ended: the MIDI client that may be opening has no
        // connections yet, and its system drops a client that goes away.
        const std::string line = displayFailureLine(platformNotes, qEnvironmentVariable("DISPLAY").toStdString(),
                                                    qEnvironmentVariable("WAYLAND_DISPLAY").toStdString());
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        // _Exit ends the process at once, skipping destructors and atexit handlers, so Qt's own
        // abort never runs. stderr is flushed just before so the line is not lost.
        std::_Exit(1);
    }
}

bool isConnectionNote(const PlatformNote& n) { return n.category == "qt.qpa.xcb" || n.category == "qt.qpa.wayland"; }

}  // namespace

// Qt messages logged before this call do not pass through handleMessage, so beginOpeningDisplay
// only has an effect after it.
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
    // With neither variable set, no connection was tried, so the notes are not consulted at all.
    if (display.empty() && waylandDisplay.empty())
        return QCoreApplication::translate("QtMessages",
                                           "zelk: cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                                           "run ZELK inside a desktop session or set DISPLAY")
            .toStdString();
    const QString x = QString::fromLocal8Bit(display);
    const QString wayland = QString::fromLocal8Bit(waylandDisplay);
    // Only the variables that are set are named. For example, DISPLAY ":0" alone gives "':0'", and
    // both set gives "':0' or 'wayland-0'".
    const QString names = x.isEmpty() ? QStringLiteral("'%1'").arg(wayland)
                          : wayland.isEmpty()
                              ? QStringLiteral("'%1'").arg(x)
                              : QCoreApplication::translate("QtMessages", "'%1' or '%2'").arg(x, wayland);
    bool noAnswer = false;
    // A single xcb or wayland note anywhere in the list is enough to treat the display as not
    // answering.
    for (const PlatformNote& n : notes) noAnswer = noAnswer || isConnectionNote(n);
    if (noAnswer) {
        const QString who =
            wayland.isEmpty() ? QCoreApplication::translate("QtMessages", "no X server answers there")
            : x.isEmpty()     ? QCoreApplication::translate("QtMessages", "no Wayland compositor answers there")
                              : QCoreApplication::translate("QtMessages", "no X server or Wayland compositor answers");
        return QCoreApplication::translate(
                   "QtMessages",
                   "zelk: cannot open the display %1 (%2); set DISPLAY or run ZELK inside a desktop session")
            .arg(names, who)
            .toStdString();
    }
    // Not a display that does not answer: the platform plugin itself could not be started.
    const QString why = notes.empty()
                            ? QCoreApplication::translate("QtMessages", "no Qt platform plugin could be started")
                            : QString::fromStdString(notes.back().text);
    // Otherwise the reason is the plugin's last note, or a generic phrase when nothing was noted,
    // and the user is pointed at ZELK_DEBUG to see the rest.
    return QCoreApplication::translate("QtMessages",
                                       "zelk: cannot open the display %1 (%2); set ZELK_DEBUG=1 to see Qt's messages")
        .arg(names, why)
        .toStdString();
}

}  // namespace zelk
