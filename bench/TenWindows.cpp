// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program pays for ZELK's windows: ten top-level windows of the sizes
// ZELK's main window and nine panels have at the default font, one line of text in each and
// nothing else. The performance report starts it beside ZELK and jack-keyboard, so that start-up
// and memory can be read against what Qt itself takes for the same windows in the same run.
#include <QApplication>
#include <QLabel>
#include <QSize>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The main window; four 7-bit and two 14-bit slider panels; two XY panels; the keyboard.
    constexpr std::array<QSize, 10> kSizes{{{771, 163},
                                            {680, 548},
                                            {680, 548},
                                            {680, 548},
                                            {680, 548},
                                            {686, 535},
                                            {686, 535},
                                            {679, 470},
                                            {679, 470},
                                            {650, 546}}};
    std::vector<std::unique_ptr<QWidget>> windows;
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(i == 0 ? QStringLiteral("Qt ten windows") : QStringLiteral("Qt window %1").arg(i));
        window->resize(kSizes[i]);
        auto* text = new QLabel(QStringLiteral("A line of text"), window.get());
        text->adjustSize();
        windows.push_back(std::move(window));
    }
    for (auto& window : windows) window->show();
    return QApplication::exec();
}
