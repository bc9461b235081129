// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the windows go through Qt's translation, under the names (context and text)
// that the translation template lists, and the template is a template: no translations.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <set>

#include "ShellFixture.h"
#include "shell/AboutWindow.h"
#include "shell/CommandLine.h"
#include "shell/CopyBoardWindow.h"
#include "shell/MidiDeviceDialog.h"
#include "shell/QtMessages.h"
#include "shell/SetupCommands.h"

using namespace zelk;
using namespace zelk::test;

namespace {

using Text = std::pair<std::string, std::string>;  // context, source text

// Result of one template build: each (context, source) pair the template lists, the source of each
// entry whose translation is not empty, and an error that stays empty only when the template was
// made and read without fault.
struct Template {
    std::set<Text> texts;
    std::vector<std::string> translated;  // sources that carry a translation
    std::string error;
};

// The template as the build's `translations` target makes it, written into a scratch folder.
Template makeTemplate() {
    Template t;
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("zelk.ts"));
    // Splitting on spaces with empty parts skipped means an empty option string adds no arguments;
    // the source folder and the `-ts` target always follow.
    QStringList args = QString::fromLatin1(ZELK_LUPDATE_OPTIONS).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args << QStringLiteral(ZELK_SOURCE_DIR "/src") << QStringLiteral("-ts") << ts;
    QProcess lupdate;
    lupdate.start(QStringLiteral(ZELK_LUPDATE), args);
    // Waits up to 120000 ms; a timeout and a non-zero exit code both count as failure, and the
    // tool's error output goes into the message.
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        t.error = "lupdate failed: " + lupdate.readAllStandardError().toStdString();
        return t;
    }
    QFile file(ts);
    if (!file.open(QIODevice::ReadOnly)) {
        t.error = "no template written";
        return t;
    }
    QXmlStreamReader xml(&file);
    std::string context, source;
    // Relies on the order of elements: a context's `name` comes before its messages, so each
    // `source` pairs with the latest context, and each `translation` is credited to the `source`
    // read just before it.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText().toStdString();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText().toStdString();
            t.texts.insert({context, source});
        } else if (xml.name() == QLatin1String("translation")) {
            if (!xml.readElementText().isEmpty()) t.translated.push_back(source);
        }
    }
    if (xml.hasError()) t.error = "template unreadable: " + xml.errorString().toStdString();
    return t;
}

// Marks every text it is asked for as "[[text]]" and notes the context and text asked for.
class MarkingTranslator : public QTranslator {
public:
    // Mutable because `translate` is const but must record each lookup; the set keeps a text asked
    // for many times only once.
    mutable std::set<Text> asked;
    // Reports itself as holding translations even though it loads none.
    bool isEmpty() const override { return false; }
    // Disambiguation and plural count are ignored, so "Open" under any context becomes "[[Open]]".
    QString translate(const char* context, const char* source, const char*, int) const override {
        asked.insert({context, source});
        return QStringLiteral("[[%1]]").arg(QString::fromUtf8(source));
    }
};

// Qt's own classes ask for their texts too: QWidget, QShortcut, QPlatformTheme ...
bool isQtsOwn(const std::string& context) {
    // "QWidget" is taken as Qt's own ('Q' then an upper-case letter), but "QtPrompts" is not
    // because its second letter is lower case, and namespaced contexts such as "zelk::MainWindow"
    // start with 'z'; so the program's own contexts are still checked.
    return context.size() > 1 && context[0] == 'Q' && std::isupper(context[1]);
}

// Only the start must be "[[" and "]]" may come anywhere later, so a marked text with more
// appended, e.g. "[[Open]] (2)", still counts.
bool marked(const QString& text) { return text.startsWith(QLatin1String("[[")) && text.contains(QLatin1String("]]")); }

TEST(Translations, TheTemplateListsTheTextsOfEveryPartAndTranslatesNone) {
    const Template t = makeTemplate();
    ASSERT_EQ(t.error, "");
    const Text known[] = {
        {"zelk::MainWindow", "&Open Setup"},
        {"zelk::MainWindow", "Open a setup file (Ctrl+O)"},
        {"zelk::MainWindow", "Recent Setups"},
        {"zelk::MainWindow", "Clear Recent Setups"},
        {"zelk::MidiDeviceDialog", "MIDI Setup"},
        {"zelk::AboutWindow", "click to go on"},
        {"SetupCommands", "Open Setup"},
        {"SetupCommands", "7bit Sliders  1"},
        {"SliderPanel", "Send Current CCs"},
        {"zelk::XyPanel", "Values List"},
        {"KeyboardPanel", "play mode"},
        {"QtPrompts", "Setup files (*.stp)"},
        {"CommandLine", "zelk: unknown option %1"},
    };
    for (const Text& k : known) EXPECT_TRUE(t.texts.count(k)) << k.first << ": " << k.second;
    // The streamed message is built only when the check fails, so `front()` is read only when the
    // list has an entry.
    EXPECT_TRUE(t.translated.empty()) << t.translated.front();
}

// Builds every window with a translator in place: each text they ask for is one the template
// lists under the same context, and the texts they show are the translated ones.
TEST(Translations, EveryWindowShowsItsTextsThroughTheTranslation) {
    const Template t = makeTemplate();
    ASSERT_EQ(t.error, "");
    MarkingTranslator translator;
    // Installed before any window is built so that texts set during construction go through it
    // too.
    QCoreApplication::installTranslator(&translator);
    std::vector<QWidget*> windows;
    {
        Shell s(false);  // the real panels
        const std::string file = s.writeFile("live.stp", savedSetup({0, 4, 6, 8}));
        // Starting with panels 0, 4, 6 and 8 open, then calling the failing open and the
        // command-line and message helpers, makes those paths ask for their texts too.
        s.main->startUp(file);
        // Startup must raise no message, so the first message checked at the end can only come
        // from opening the missing file.
        ASSERT_TRUE(s.prompts.messages.empty()) << s.prompts.messages.front();
        openSetupFile(*s.main, s.path("missing.stp"));
        s.main->midiDeviceDialog().selectStored();
        AboutWindow about;
        CopyBoardWindow board;
        usageText();
        parseCommandLine(std::vector<std::string>{"--nope"});
        displayFailureLine({}, ":5", "");

        windows = {s.main.get(), &about, &board, &s.main->midiDeviceDialog()};
        for (int i = 0; i < kPanelCount; ++i) windows.push_back(s.main->panelWindow(i).widget());
        const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
        for (QWidget* window : windows) {
            SCOPED_TRACE(window->objectName().toStdString());
            // The main window's title is left out of the title check.
            if (window != s.main.get())
                EXPECT_TRUE(window->windowTitle().contains(QLatin1String("[["))) << window->windowTitle().toStdString();
            for (QWidget* w : window->findChildren<QWidget*>()) {
                const std::string n = w->objectName().toStdString() + " " + w->metaObject()->className();
                if (!w->toolTip().isEmpty())
                    EXPECT_TRUE(marked(w->toolTip())) << n << ": " << w->toolTip().toStdString();
                QString shown;
                if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
                if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text();
                if (auto* g = qobject_cast<QGroupBox*>(w)) shown = g->title();
                // Only texts with a letter must be marked, so captions of digits or signs alone,
                // such as "1", are not required to be translated.
                if (shown.contains(letter)) EXPECT_TRUE(marked(shown)) << n << ": " << shown.toStdString();
            }
        }
        for (QAction* top : s.main->menuBar()->actions()) {
            EXPECT_TRUE(marked(top->text())) << top->text().toStdString();
            // Only one level of menus is walked: a submenu's own items are not visited here.
            for (QAction* a : top->menu()->actions()) {
                if (a->isSeparator()) continue;
                EXPECT_TRUE(marked(a->text())) << a->text().toStdString();
                EXPECT_TRUE(marked(a->toolTip())) << a->toolTip().toStdString();
            }
        }
        ASSERT_FALSE(s.prompts.messages.empty());
        // `rfind(prefix, 0) == 0` is a starts-with test.
        EXPECT_EQ(s.prompts.messages[0].rfind("[[The setup file", 0), 0u) << s.prompts.messages[0];
    }
    QCoreApplication::removeTranslator(&translator);

    int ours = 0;
    for (const Text& asked : translator.asked) {
        if (isQtsOwn(asked.first)) continue;
        ++ours;
        EXPECT_TRUE(t.texts.count(asked)) << "not in the template: " << asked.first << ": " << asked.second;
    }
    // More than 100 of the program's own lookups are required, so a run in which the translator
    // was barely consulted fails.
    EXPECT_GT(ours, 100);
}

}  // namespace
