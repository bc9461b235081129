// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PlaceholderPanel.h"

#include "ui/Twips.h"

namespace zelk {

PlaceholderPanel::PlaceholderPanel(int panelIndex, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), panelIndex_(panelIndex) {
    static const char* const kPanelCaptions[] = {"7bit Sliders  1", "7bit Sliders  2",  "7bit Sliders  3",
                                                 "7bit Sliders  4", "14bit Sliders  1", "14bit Sliders  2",
                                                 "XYin  1",         "XYin  2",          "Keyboard"};
    setWindowTitle(QString::fromLatin1(kPanelCaptions[panelIndex]));
    resize(twipsToPx(10200), twipsToPx(8220));
}

}  // namespace zelk
