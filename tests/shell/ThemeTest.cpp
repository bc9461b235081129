// SPDX-License-Identifier: GPL-3.0-or-later
// Every window in a light and in a dark application palette: the texts read against what they
// are drawn on, the keys are white and black, the slider thumbs stand out from their troughs
// and a focused pad is plainly marked with its cross-hair still in sight. Colours are read
// from the palettes the widgets draw with and from the pixels of the rendered windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "ShellFixture.h"
#include "panels/keyboard/KeyBed.h"
#include "panels/keyboard/KeyboardPanel.h"
#include "panels/sliders/SliderBank.h"
#include "panels/xy/PadMath.h"
#include "panels/xy/XyPad.h"
#include "shell/AboutWindow.h"
#include "shell/CopyBoardWindow.h"
#include "shell/MidiDeviceDialog.h"
#include "ui/Contrast.h"
#include "ui/PreviewPalette.h"
#include "ui/ThumbStyle.h"

namespace zelk {
namespace {

enum class Theme { Light, Dark };

std::string describe(const QWidget* w) {
    std::ostringstream out;
    out << w->metaObject()->className() << " '" << w->objectName().toStdString() << "'";
    if (const auto* label = qobject_cast<const QLabel*>(w)) out << " \"" << label->text().toStdString() << "\"";
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        out << " \"" << button->text().toStdString() << "\"";
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) out << " \"" << box->title().toStdString() << "\"";
    return out.str();
}

std::string names(const QColor& a, const QColor& b) { return a.name().toStdString() + " on " + b.name().toStdString(); }

// What a widget that fills no background of its own is drawn on: the face of a push or tool
// button it lies on, else the background of the nearest ancestor that fills its own, or of
// its window.
QColor groundOf(const QWidget* w) {
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
        const auto* button = qobject_cast<const QAbstractButton*>(up);
        if (button && !qobject_cast<const QCheckBox*>(up) && !qobject_cast<const QRadioButton*>(up))
            return up->palette().color(QPalette::Button);
        if (up->autoFillBackground() || up->isWindow()) return up->palette().color(up->backgroundRole());
    }
    return w->palette().color(QPalette::Window);
}

// The pixel of `rect` in `image` that stands out most from `ground`: a text's full ink.
QColor inkIn(const QImage& image, const QRect& rect, const QColor& ground) {
    QColor best = ground;
    double most = 1.0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double ratio = contrastRatio(c, ground);
            if (ratio > most) {
                most = ratio;
                best = c;
            }
        }
    return best;
}

// Where a scroll bar's style puts its parts, from the bar's state.
QStyleOptionSlider barOption(const QScrollBar* bar) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return option;
}

QRect barPart(const QScrollBar* bar, QStyle::SubControl part) {
    const QStyleOptionSlider option = barOption(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

class ThemeTest : public ::testing::TestWithParam<Theme> {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(GetParam() == Theme::Dark ? darkPalette() : lightPalette());
        shell_ = std::make_unique<test::Shell>(false);
        shell_->main->startUp("");  // the defaults, without the About window
    }
    void TearDown() override {
        shell_.reset();
        QApplication::setPalette(saved_);
    }

    // Panel `index` opened by its switch in the main window, as a user opens it.
    QWidget* openPanel(int index) {
        shell_->main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shell_->main.get()));
        shell_->main->setPanelSwitch(index, true);
        QWidget* window = shell_->main->panelWindow(index).widget();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    static void showAndWait(QWidget* w) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }

    // Every enabled text of `window` against what it is drawn on, as its palette says; group
    // box titles, which a style sheet may colour, from the rendered window.
    static void expectReadableTexts(QWidget* window) {
        int checked = 0;
        const QImage image = window->grab().toImage();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isEnabled() || !w->isVisibleTo(window) || dynamic_cast<KeyBed*>(w)) continue;
            const QPalette& p = w->palette();
            QColor text, ground;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (label->text().isEmpty()) continue;
                text = p.color(label->foregroundRole());
                ground = label->autoFillBackground() ? p.color(label->backgroundRole()) : groundOf(label);
            } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
                text = p.color(QPalette::Text);
                ground = p.color(QPalette::Base);
            } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                text = p.color(QPalette::WindowText);
                ground = groundOf(w);
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                // A caption drawn by a label on the button leaves the button's own text unseen.
                if (button->text().isEmpty() || !button->findChildren<QLabel*>().isEmpty()) continue;
                text = p.color(QPalette::ButtonText);
                ground = p.color(QPalette::Button);
            } else if (auto* list = qobject_cast<QComboBox*>(w)) {
                text = p.color(list->isEditable() ? QPalette::Text : QPalette::ButtonText);
                ground = p.color(list->isEditable() ? QPalette::Base : QPalette::Button);
            } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
                if (group->title().isEmpty()) continue;
                ground = groundOf(group);
                QStyleOptionGroupBox option;
                option.initFrom(group);
                option.text = group->title();
                option.textAlignment = group->alignment();
                option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                option.lineWidth = 1;
                const QRect title =
                    group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
                text = inkIn(image, title.translated(group->mapTo(window, QPoint(0, 0))), ground);
            } else {
                continue;
            }
            ++checked;
            EXPECT_GE(contrastRatio(text, ground), kTextContrast) << describe(w) << ": " << names(text, ground);
        }
        EXPECT_GT(checked, 0) << "no text found in " << describe(window);
    }

    // The thumb of each bar against its trough, from the rendered bar.
    static void expectThumbsStandOut(QWidget* window) {
        int checked = 0;
        for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
            if (!bar->isVisibleTo(window) || bar->style() != thumbStyle()) continue;
            const QImage image = bar->grab().toImage();
            const QRect thumb = barPart(bar, QStyle::SC_ScrollBarSlider);
            const QRect trough = barPart(bar, QStyle::SC_ScrollBarGroove);
            ASSERT_FALSE(thumb.isEmpty()) << describe(bar);
            // A point of the thumb off its middle line, and a point of the trough the thumb
            // leaves free.
            const QPoint onThumb(thumb.center().x(), thumb.top() + 2);
            const QPoint onTrough(trough.center().x(), thumb.top() - trough.top() > trough.bottom() - thumb.bottom()
                                                           ? trough.top() + 1
                                                           : trough.bottom() - 1);
            ASSERT_FALSE(thumb.contains(onTrough)) << describe(bar);
            const QColor thumbColor = image.pixelColor(onThumb), troughColor = image.pixelColor(onTrough);
            EXPECT_GE(contrastRatio(thumbColor, troughColor), kMarkContrast)
                << describe(bar) << ": " << names(thumbColor, troughColor);
            const PartOnGround look = ThumbStyle::colors(bar->palette());
            EXPECT_EQ(thumbColor, look.part) << describe(bar);
            EXPECT_EQ(troughColor, look.ground) << describe(bar);
            ++checked;
        }
        // The slider panels draw their bars in one bank: the same check for each of its bars.
        for (SliderBank* bank : window->findChildren<SliderBank*>()) {
            if (!bank->isVisibleTo(window)) continue;
            const QImage image = bank->grab().toImage();
            const PartOnGround look = ThumbStyle::colors(bank->palette());
            for (int i = 0; i < bank->count(); ++i) {
                if (!bank->isBarVisible(i)) continue;
                const QRect thumb = bank->partRect(i, QStyle::SC_ScrollBarSlider);
                const QRect trough = bank->partRect(i, QStyle::SC_ScrollBarGroove);
                ASSERT_FALSE(thumb.isEmpty()) << describe(bank) << " bar " << i;
                const QPoint onThumb(thumb.center().x(), thumb.top() + 2);
                const QPoint onTrough(trough.center().x(), thumb.top() - trough.top() > trough.bottom() - thumb.bottom()
                                                               ? trough.top() + 1
                                                               : trough.bottom() - 1);
                ASSERT_FALSE(thumb.contains(onTrough)) << describe(bank) << " bar " << i;
                const QColor thumbColor = image.pixelColor(onThumb), troughColor = image.pixelColor(onTrough);
                EXPECT_GE(contrastRatio(thumbColor, troughColor), kMarkContrast)
                    << describe(bank) << " bar " << i << ": " << names(thumbColor, troughColor);
                EXPECT_EQ(thumbColor, look.part) << describe(bank) << " bar " << i;
                EXPECT_EQ(troughColor, look.ground) << describe(bank) << " bar " << i;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << "no slider in " << describe(window);
    }

private:
    QPalette saved_;
    std::unique_ptr<test::Shell> shell_;

protected:
    test::Shell& shell() { return *shell_; }
};

TEST_P(ThemeTest, MainWindow) {
    shell().main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell().main.get()));
    expectReadableTexts(shell().main.get());
}

TEST_P(ThemeTest, SliderPanel7Bit) {
    QWidget* sliders = openPanel(0);
    expectReadableTexts(sliders);
    expectThumbsStandOut(sliders);
    // The slider numbers and the range caption, which have colours of their own.
    const QColor ground = sliders->palette().color(QPalette::Window);
    auto* bank = sliders->findChild<SliderBank*>();
    ASSERT_NE(bank, nullptr);
    EXPECT_GE(contrastRatio(bank->numberColor(), ground), kTextContrast) << "slider numbers";
    EXPECT_GE(contrastRatio(bank->palette().color(QPalette::WindowText), ground), kTextContrast) << "slider positions";
}

TEST_P(ThemeTest, SliderPanel14Bit) {
    QWidget* sliders = openPanel(kFirst14Bit);
    expectReadableTexts(sliders);
    expectThumbsStandOut(sliders);
}

TEST_P(ThemeTest, XyPanelWithAFocusedPad) {
    QWidget* xy = openPanel(kFirstXY);
    xy->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(xy));
    expectReadableTexts(xy);

    auto* focused = xy->findChild<XyPad*>(QStringLiteral("pad1"));
    auto* plain = xy->findChild<XyPad*>(QStringLiteral("pad0"));
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(plain, nullptr);
    QTest::mouseClick(focused, Qt::LeftButton, {}, QPoint(40, 50));
    ASSERT_TRUE(focused->focusedLook());
    ASSERT_FALSE(plain->focusedLook());

    const QColor face = focused->palette().color(QPalette::Button);
    EXPECT_NE(focused->background(), face);
    EXPECT_EQ(plain->background(), face);
    for (XyPad* pad : {focused, plain}) {
        const QImage image = pad->grab().toImage();
        const QRect in = pad->contentsRect();
        const QColor ground = image.pixelColor(in.right() - 3, in.bottom() - 3);
        EXPECT_EQ(ground, pad->background()) << describe(pad);
        EXPECT_GE(contrastRatio(pad->crossHairColor(), ground), kMarkContrast)
            << describe(pad) << ": " << names(pad->crossHairColor(), ground);
        // The cross-hair runs through the pad at its place: look along its row.
        const int row = in.top() + static_cast<int>(std::lround(pad->crossY() * kPadPixelsPerUnit));
        EXPECT_EQ(image.pixelColor(in.left() + in.width() / 2, row), pad->crossHairColor()) << describe(pad);
    }
}

TEST_P(ThemeTest, KeyboardInEachMode) {
    auto* keyboard = dynamic_cast<KeyboardPanel*>(openPanel(kKeyboardPanel));
    ASSERT_NE(keyboard, nullptr);
    KeyBed* keys = keyboard->keyBed();
    for (const char* mode : {"modeButton0", "modeButton1", "modeButton2"}) {
        SCOPED_TRACE(mode);
        auto* modeButton = keyboard->findChild<QRadioButton*>(QLatin1String(mode));
        ASSERT_NE(modeButton, nullptr);
        QTest::mouseClick(modeButton, Qt::LeftButton, {}, QPoint(4, modeButton->height() / 2));
        ASSERT_TRUE(modeButton->isChecked());
        expectReadableTexts(keyboard);
        expectThumbsStandOut(keyboard);

        const QImage image = keyboard->grab().toImage();
        const int white = 0, black = 1;
        ASSERT_FALSE(keys->isBlack(white));
        ASSERT_TRUE(keys->isBlack(black));
        // Near the bottom of the white key, below the black keys; the middle of the black key.
        const QRect whiteKey = keyboard->keyRect(white), blackKey = keyboard->keyRect(black);
        const QColor whiteFace = image.pixelColor(whiteKey.center().x(), whiteKey.bottom() - 3);
        const QColor blackFace = image.pixelColor(blackKey.center());
        EXPECT_EQ(whiteFace, QColor(Qt::white));
        EXPECT_EQ(blackFace, QColor(Qt::black));
        EXPECT_GE(contrastRatio(whiteFace, blackFace), kTextContrast);
        for (const int key : {white, black}) {
            EXPECT_EQ(keys->face(key), keys->isBlack(key) ? blackFace : whiteFace);
            EXPECT_GE(contrastRatio(keys->textColor(key), keys->face(key)), kTextContrast) << "key " << key;
        }
    }
    // A text on a key is drawn in the key's text colour. It stands at the key's foot: looked
    // for where no black key lies over the key.
    for (const int key : {0, 1}) {
        keys->setKeyText(key, QStringLiteral("E"));
        const QRect place = keys->keyRect(key);
        const QImage image = keys->grab(place).toImage();
        QRect ownFace = QRect(QPoint(0, 0), place.size()).adjusted(2, 2, -2, -2);
        for (int other = 0; other < KeyboardPanel::kKeyCount; ++other)
            if (keys->isBlack(other) && !keys->isBlack(key) && keys->keyRect(other).intersects(place))
                ownFace.setTop(std::max(ownFace.top(), keys->keyRect(other).bottom() + 1 - place.top()));
        const QColor ink = inkIn(image, ownFace, keys->face(key));
        EXPECT_GE(contrastRatio(ink, keys->face(key)), kTextContrast)
            << "key " << key << ": " << names(ink, keys->face(key));
        keys->setKeyText(key, QString());
    }
}

TEST_P(ThemeTest, CopyBoard) {
    CopyBoardWindow board;
    board.setText("3 Panels\r\n64 CC sliders\r\n");
    showAndWait(&board);
    expectReadableTexts(&board);
}

TEST_P(ThemeTest, AboutWindow) {
    AboutWindow about;
    showAndWait(&about);
    expectReadableTexts(&about);
}

TEST_P(ThemeTest, MidiDeviceDialog) {
    MidiDeviceDialog& dialog = shell().main->midiDeviceDialog();
    dialog.selectStored();
    showAndWait(&dialog);
    expectReadableTexts(&dialog);
    dialog.hide();
}

INSTANTIATE_TEST_SUITE_P(Palettes, ThemeTest, ::testing::Values(Theme::Light, Theme::Dark),
                         [](const ::testing::TestParamInfo<Theme>& info) {
                             return std::string(info.param == Theme::Dark ? "Dark" : "Light");
                         });

}  // namespace
}  // namespace zelk
