// SPDX-License-Identifier: GPL-3.0-or-later
// The built program from outside: what it prints and its exit status for the command line.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "Version.h"

namespace {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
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
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(Program, HelpPrintsTheUsageAndEndsWell) {
    for (const char* option : {"-h", "--help"}) {
        const Finished r = runZelk({QString::fromLatin1(option)});
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: zelk [SETUP FILE]\n"))) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("-v, --version")));
        EXPECT_EQ(r.err, QString());
    }
}

TEST(Program, VersionPrintsTheVersionAndEndsWell) {
    for (const char* option : {"-v", "--version"}) {
        const Finished r = runZelk({QString::fromLatin1(option)});
        EXPECT_EQ(r.exitCode, 0) << option;
        EXPECT_EQ(r.out, QStringLiteral("zelk %1\n").arg(QString::fromLatin1(zelk::kVersion)));
        EXPECT_EQ(r.err, QString());
    }
}

TEST(Program, AnUnknownOptionIsNamedWithTheUsageAndEndsWithStatus2) {
    const Finished r = runZelk({QStringLiteral("--bogus"), QStringLiteral("live.stp")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, QString());
    const QStringList lines = r.err.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("zelk: unknown option '--bogus'"));
    EXPECT_EQ(lines[1], QStringLiteral("Usage: zelk [SETUP FILE]"));
}

}  // namespace
