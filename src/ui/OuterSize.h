// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Panels store their window size as the outer size, frame included. Before the window manager
// has framed a window its frame is unknown; the stored size is then set once more when the
// frame is known (on the next show, move or resize), so that a load and a save keep the size.
#include <QSize>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace zelk {

class OuterSize {
public:
    void set(QWidget& w, QSize outer) {
        const QSize frame = w.frameGeometry().size() - w.size();
        w.resize(std::max(0, outer.width() - frame.width()), std::max(0, outer.height() - frame.height()));
        if (frame.isNull())
            pending_ = outer;
        else
            pending_.reset();
    }

    // Call from the window's show, move and resize handling.
    void applyPending(QWidget& w) {
        if (!pending_ || !w.isVisible() || (w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
        if ((w.frameGeometry().size() - w.size()).isNull()) return;
        const QSize outer = *pending_;
        pending_.reset();
        set(w, outer);
    }

private:
    std::optional<QSize> pending_;
};

}  // namespace zelk
