// SPDX-License-Identifier: GPL-3.0-or-later
// The built program from outside: what it prints and its exit status for the command line.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <sstream>
#include <string>
#include <vector>

#include "Version.h"

namespace {

struct Finished {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program to its end with `args`; `env` is its whole environment.
Finished runZelk(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELK_BINARY), args);
    Finished r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    if (p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// The lines of `text`, without the end of the last one.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Program, HelpPrintsTheUsageAndEndsWell) {
    for (const char* option : {"-h", "--help"}) {
        const Finished r = runZelk({QString::fromLatin1(option)});
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_EQ(r.out.rfind("Usage: zelk [SETUP FILE]\n", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("-v, --version"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Program, VersionPrintsTheVersionAndEndsWell) {
    for (const char* option : {"-v", "--version"}) {
        const Finished r = runZelk({QString::fromLatin1(option)});
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_EQ(r.out, std::string("zelk ") + zelk::kVersion + "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST(Program, AnUnknownOptionIsNamedWithTheUsageAndEndsWithStatus2) {
    const Finished r = runZelk({QStringLiteral("--bogus"), QStringLiteral("live.stp")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> err = lines(r.err);
    ASSERT_GE(err.size(), 2u) << r.err;
    EXPECT_EQ(err[0], "zelk: unknown option '--bogus'");
    EXPECT_EQ(err[1], "Usage: zelk [SETUP FILE]");
}

// A display number that no X server on this machine serves.
QString unusedDisplay() {
    for (int n = 4321;; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) return QStringLiteral(":%1").arg(n);
}

// The environment of a desktop session whose display does not answer: Qt's own choice of
// platform (no QT_QPA_PLATFORM), X only.
QProcessEnvironment unansweredDisplay(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "ZELK_DEBUG"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

TEST(Program, ADisplayThatDoesNotAnswerIsNamedInOneLineAndEndsWithStatus1) {
    const QString display = unusedDisplay();
    const Finished r = runZelk({}, unansweredDisplay(display));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zelk: cannot open the display '" + display.toStdString() +
                         "' (no X server answers there); set DISPLAY or run ZELK inside a desktop session\n");
}

TEST(Program, NoDisplayAtAllIsSaidSoWithTheSetupFileGivenToo) {
    QProcessEnvironment env = unansweredDisplay(QString());
    env.remove(QStringLiteral("DISPLAY"));
    const Finished r = runZelk({QStringLiteral("live.stp")}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "zelk: cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set); run ZELK inside a desktop "
              "session or set DISPLAY\n");
}

// With ZELK_DEBUG Qt says what it tried; the last line is still ZELK's, and the status 1.
TEST(Program, WithDebugQtsOwnLinesComeBeforeTheOneLine) {
    QProcessEnvironment env = unansweredDisplay(unusedDisplay());
    env.insert(QStringLiteral("ZELK_DEBUG"), QStringLiteral("1"));
    const Finished r = runZelk({}, env);
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> err = lines(r.err);
    ASSERT_GE(err.size(), 2u) << r.err;
    EXPECT_EQ(err.back().rfind("zelk: cannot open the display", 0), 0u) << r.err;
}

}  // namespace
