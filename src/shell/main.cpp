// SPDX-License-Identifier: GPL-3.0-or-later
// The program: the command line, the real MIDI service and dialogs, the main window.
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "midi/MidiPort.h"
#include "midi/SystemMidiService.h"
#include "model/AppState.h"
#include "shell/Application.h"
#include "shell/CommandLine.h"
#include "shell/FontWarmUp.h"
#include "shell/MainWindow.h"
#include "shell/QtMessages.h"
#include "ui/PreviewPalette.h"
#include "ui/QtPrompts.h"

namespace {
// SIGTERM and SIGINT (a session ending, a kill) close the main window like its close box,
// so sounding notes are turned off and the device is closed. The handler only writes a byte.
int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &b, 1);
}
void closeOnSignals(QWidget& window) {
    if (::pipe(signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char b;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &b, 1);
        window.close();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // The path keeps the arguments' bytes: a file name need not be valid in any encoding.
    const zelk::CommandLine commandLine = zelk::parseCommandLine(argc, argv);
    if (commandLine.action == zelk::CommandLine::Help) {
        std::fputs(zelk::usageText().c_str(), stdout);
        return 0;
    }
    if (commandLine.action == zelk::CommandLine::Version) {
        std::fputs(zelk::versionText().c_str(), stdout);
        return 0;
    }
    if (commandLine.action == zelk::CommandLine::UsageError) {
        std::fprintf(stderr, "%s\n%s", commandLine.error.c_str(), zelk::usageText().c_str());
        return 2;
    }

    zelk::installQtMessageHandler(!qEnvironmentVariableIsEmpty("ZELK_DEBUG"));
    // Fontconfig starts on a thread of its own while Qt connects to the display.
    const zelk::FontWarmUp fonts;
    // ZELK's MIDI client starts once the windows are up (see below); until then the service
    // says it is not ready, so the setup's devices open when it is.
    const std::unique_ptr<zelk::SystemMidiService> midi = zelk::makeSystemMidiService(zelk::ClientStart::Later);
    // Every argument belongs to the setup path, so Qt is handed none of them. Opening the
    // display fails with one line that says why, and status 1.
    int qtArgc = 1;
    zelk::beginOpeningDisplay();
    QApplication app(qtArgc, argv);
    zelk::endOpeningDisplay();
    zelk::prepareApplication();
    zelk::applyPreviewPalette();  // ZELK_PALETTE=dark or light, before any window is made

    zelk::AppState state;
    zelk::MidiPort port(*midi);
    zelk::QtPrompts prompts;
    zelk::MainWindow mainWindow(state, port, prompts);
    prompts.setParent(&mainWindow);
    mainWindow.recentSetups().keepIn(zelk::openSettings());
    closeOnSignals(mainWindow);
    // Opening a JACK client waits tens of milliseconds for the server and, while libjack locks
    // the server's shared memory into this process, slows every other thread's mapping of
    // memory: started earlier, it held up the building of the windows. It runs on a thread of
    // its own while the windows are drawn; a panel that sends before it is done waits for it.
    // Without a setup the About window comes first, and the port is made while it is read.
    if (commandLine.setupPath.empty()) midi->prepare();
    mainWindow.startUp(zelk::absoluteSetupPath(commandLine.setupPath));
    if (mainWindow.ended()) return 0;
    mainWindow.show();
    midi->prepare();
    return app.exec();
}
