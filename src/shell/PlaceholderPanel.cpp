// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PlaceholderPanel.h"

#include <QCoreApplication>

#include "ui/Twips.h"

namespace zelk {

// The window has a title bar and no other frame controls, and panelIndex picks both its caption
// and what panelIndex() returns. It is used directly as an index into the nine-entry caption table
// below.
PlaceholderPanel::PlaceholderPanel(int panelIndex, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), panelIndex_(panelIndex) {
    static const char* const kPanelCaptions[] = {
        QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  1"),  QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  2"),
        QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  3"),  QT_TRANSLATE_NOOP("SetupCommands", "7bit Sliders  4"),
        QT_TRANSLATE_NOOP("SetupCommands", "14bit Sliders  1"), QT_TRANSLATE_NOOP("SetupCommands", "14bit Sliders  2"),
        QT_TRANSLATE_NOOP("SetupCommands", "XYin  1"),          QT_TRANSLATE_NOOP("SetupCommands", "XYin  2"),
        QT_TRANSLATE_NOOP("SetupCommands", "Keyboard")};
    // The captions sit under the translation context "SetupCommands" with the same strings
    // setTitles uses, so one translation serves both.
    setWindowTitle(QCoreApplication::translate("SetupCommands", kPanelCaptions[panelIndex]));
    resize(twipsToPx(10200), twipsToPx(8220));
}

}  // namespace zelk
