// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtPrompts.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace zelk {

namespace {
QWidget* visibleParent(QWidget* w) { return w && w->isVisible() ? w : nullptr; }
}  // namespace

void QtPrompts::message(const std::string& text) {
    // The box may come up under the hourglass of a load; it needs the normal pointer.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ZELK"), QString::fromStdString(text), QMessageBox::Ok,
                    visibleParent(parent_));
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
}

std::optional<std::string> QtPrompts::openFile(const std::string& title, const std::string& initial) {
    return fileDialog(false, title, initial);
}

std::optional<std::string> QtPrompts::saveFile(const std::string& title, const std::string& initial) {
    return fileDialog(true, title, initial);
}

std::optional<std::string> QtPrompts::fileDialog(bool save, const std::string& title, const std::string& initial) {
    QFileDialog dialog(visibleParent(parent_), QString::fromStdString(title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The named file need not exist; a load of a missing file reports why it failed.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("stp"));
    dialog.setNameFilters({QCoreApplication::translate("QtPrompts", "Setup files (*.stp)"),
                           QCoreApplication::translate("QtPrompts", "All files (*)")});
    // A bare name or pattern starts in the home directory.
    const QFileInfo fileInfo(QString::fromStdString(initial));
    const QString given = QString::fromStdString(initial);
    const bool hasDir = given.contains(QDir::separator()) || given.contains(u'/');
    dialog.setDirectory(hasDir ? fileInfo.absolutePath() : QDir::homePath());
    if (!fileInfo.fileName().contains(u'*') && !fileInfo.fileName().isEmpty()) dialog.selectFile(fileInfo.fileName());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(files.first()).toStdString();
}

}  // namespace zelk
