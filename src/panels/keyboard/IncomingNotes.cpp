// SPDX-License-Identifier: GPL-3.0-or-later
#include "panels/keyboard/IncomingNotes.h"

#include <QPainter>
#include <QWidget>

#include "model/AppState.h"
#include "panels/keyboard/KeyBed.h"
#include "panels/keyboard/KeyboardPanel.h"

namespace zelk {

namespace {

// This is compared against the upper nibble of msg_type, so a note-on on any channel matches.
constexpr int kNoteOnType = 0x90;

// The mark: a bar across the lower part of its key, which lets every mouse event through to
// the key. It lies on the key and keeps to the part of it that no other key covers.
class NoteMark : public QWidget {
public:
    NoteMark(KeyBed& keys, int k) : QWidget(&keys) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        const QRect place = keys.keyRect(k);
        setGeometry(place);
        const QRegion uncovered = keys.uncoveredPart(k);
        // The uncovered region is given in the key bed's coordinates, like keyRect. It is moved to
        // the mark's own origin first. When nothing covers the key, no mask is set.
        if (uncovered != QRegion(place)) setMask(uncovered.translated(-place.topLeft()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Take a 30 x 100 mark: inset = 5, so the bar runs from x 5 to 25 and from y 55 to 90.
        const int inset = std::max(2, width() / 6);
        const QRectF bar(inset, height() * 0.55, width() - 2.0 * inset, height() * 0.4 - inset);
        painter.setPen(QPen(IncomingNotes::markEdgeColor(), 1.0));
        painter.setBrush(IncomingNotes::markColor());
        painter.drawRoundedRect(bar, 2.0, 2.0);
    }
};

}  // namespace

IncomingNotes::IncomingNotes(KeyboardPanel& panel, const AppState& state) : panel_(panel), state_(state) {}

void IncomingNotes::noteChanged(int channel, int note, bool on) {
    // Notes outside 16 channels x 128 notes are ignored. Channel 2, note 60 sets bit 2*128+60 =
    // 316, and every change relights all keys.
    if (channel < 0 || channel > 15 || note < 0 || note > 127) return;
    held_.set(static_cast<std::size_t>(channel) * 128 + static_cast<std::size_t>(note), on);
    relight();
}

void IncomingNotes::relight() {
    const SetupRecord& setup = state_.setup;
    for (int k = 0; k < KeyboardPanel::kKeyCount; ++k) {
        // Key k plays setup event k + KbdSetBase. It is lit when that event is a note-on whose
        // channel and shifted note, data1 + data1Offset, are held. When no note is held at all,
        // the per-key check is skipped.
        const int index = k + setup.KbdSetBase;
        bool lit = false;
        if (index >= 0 && index < kKeyboardEventCount && held_.any()) {
            const KeyboardEvent& e = setup.KbdEvents[static_cast<std::size_t>(index)];
            const int note = e.data1 + panel_.data1Offset();
            lit = (e.msg_type & 0xF0) == kNoteOnType && e.chan < 16 && note >= 0 && note < 128 &&
                  held_.test(static_cast<std::size_t>(e.chan) * 128 + static_cast<std::size_t>(note));
        }
        QWidget*& mark = marks_[static_cast<std::size_t>(k)];
        // A mark is created the first time its key lights and is then kept. After that it is only
        // shown or hidden.
        if (lit && !mark) {
            mark = new NoteMark(*panel_.keyBed(), k);
            mark->setObjectName(QStringLiteral("noteMark%1").arg(k));
        }
        if (mark) mark->setVisible(lit);
    }
}

bool IncomingNotes::isLit(int key) const {
    const QWidget* mark = marks_.at(static_cast<std::size_t>(key));
    // A key that has never been lit has no mark, so it counts as unlit.
    return mark && !mark->isHidden();
}

}  // namespace zelk
