// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real prompts: a plain message box titled "ZELK" and the setup file dialog.
#include <QPointer>
#include <QWidget>

#include "ui/Prompts.h"

namespace zelk {

class QtPrompts : public Prompts {
public:
    // Dialogs are centred on `parent` while it is shown.
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const std::string& text) override;
    std::optional<std::string> openFile(const std::string& title, const std::string& initial) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& initial) override;

private:
    std::optional<std::string> fileDialog(bool save, const std::string& title, const std::string& initial);
    QPointer<QWidget> parent_;
};

}  // namespace zelk
