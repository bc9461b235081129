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
    // `designed` is the window's designed inner size. A stored width or height that leaves
    // the window no inner pixel (a setup written with 0 or less) would make it invisible for
    // good: that side takes its designed length instead.
    void set(QWidget& w, QSize outer, QSize designed) {
        const QSize frame = w.frameGeometry().size() - w.size();
        const int width = outer.width() - frame.width();
        const int height = outer.height() - frame.height();
        w.resize(width > 0 ? width : designed.width(), height > 0 ? height : designed.height());
        if (frame.isNull())
            pending_ = Pending{outer, designed};
        else
            pending_.reset();
    }

    // Call from the window's show, move and resize handling.
    void applyPending(QWidget& w) {
        if (!pending_ || !w.isVisible() || (w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
        if ((w.frameGeometry().size() - w.size()).isNull()) return;
        const Pending pending = *pending_;
        pending_.reset();
        set(w, pending.outer, pending.designed);
    }

private:
    struct Pending {
        QSize outer;
        QSize designed;
    };
    std::optional<Pending> pending_;
};

}  // namespace zelk
