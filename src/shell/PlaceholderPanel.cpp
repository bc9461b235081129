#include "shell/PlaceholderPanel.h"

#include "shell/Twips.h"

namespace zelk {

PlaceholderPanel::PlaceholderPanel(int ndx, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ndx_(ndx) {
    static const char* const kCaptions[] = {"7bit Sliders  1", "7bit Sliders  2",  "7bit Sliders  3",
                                            "7bit Sliders  4", "14bit Sliders  1", "14bit Sliders  2",
                                            "XYin  1",         "XYin  2",          "Keyboard"};
    setWindowTitle(QString::fromLatin1(kCaptions[ndx]));
    resize(twipsToPx(10200), twipsToPx(8220));
}

}  // namespace zelk
