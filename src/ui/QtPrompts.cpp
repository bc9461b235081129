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
    QFileDialog dlg(visibleParent(parent_), QString::fromStdString(title));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The named file need not exist; a load of a missing file reports why it failed.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("stp"));
    dlg.setNameFilters({QStringLiteral("Setup files (*.stp)"), QStringLiteral("All files (*)")});
    // A bare name or pattern starts in the home directory.
    const QFileInfo fi(QString::fromStdString(initial));
    const QString given = QString::fromStdString(initial);
    const bool hasDir = given.contains(QDir::separator()) || given.contains(u'/');
    dlg.setDirectory(hasDir ? fi.absolutePath() : QDir::homePath());
    if (!fi.fileName().contains(u'*') && !fi.fileName().isEmpty()) dlg.selectFile(fi.fileName());
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(files.first()).toStdString();
}

}  // namespace zelk
