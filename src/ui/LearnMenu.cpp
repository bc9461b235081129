// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LearnMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPoint>
#include <utility>

namespace zelk {

void popUpLearnMenu(QWidget* parent, bool learning, const QPoint& globalPos, std::function<void(bool start)> chosen) {
    // Parented to `parent`, so it is destroyed with it; `WA_DeleteOnClose` frees each menu once it
    // closes, since every call makes a new one.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("learnMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* learn = menu->addAction(QCoreApplication::translate("LearnMenu", "Learn Controller"));
    learn->setObjectName(QStringLiteral("learnAction"));
    learn->setCheckable(true);
    learn->setChecked(learning);
    // `triggered` carries the new checked state: an unticked item gives true (start), a ticked one
    // false (stop). The connection ends if `parent` goes first.
    QObject::connect(learn, &QAction::triggered, parent, std::move(chosen));
    // `popup` returns at once; the menu is not modal.
    menu->popup(globalPos);
}

}  // namespace zelk
