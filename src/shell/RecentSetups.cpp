// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/RecentSetups.h"

#include <sys/stat.h>

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>

namespace zelk {

namespace {

const QString kKey = QStringLiteral("recentSetups");

// The bytes are decoded only to learn whether the UTF-8 decoder met an invalid sequence; the
// decoded text is thrown away.
bool isUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

// Any successful stat counts, so a folder with that name also counts as present. A path stat
// cannot reach, for example for lack of permission, counts as missing.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void RecentSetups::keepIn(std::unique_ptr<QSettings> settings) { settings_ = std::move(settings); }

std::vector<std::string> RecentSetups::paths() const {
    if (!settings_) return held_;
    // Another ZELK may have changed the list since.
    settings_->sync();
    std::vector<std::string> out;
    for (const QString& p : settings_->value(kKey).toStringList()) {
        std::string path = p.toStdString();
        // Empty and repeated entries from the settings are skipped, keeping the first, more recent
        // one, and reading stops after kMaxEntries kept paths.
        if (path.empty() || std::find(out.begin(), out.end(), path) != out.end()) continue;
        out.push_back(std::move(path));
        if (out.size() == kMaxEntries) break;
    }
    return out;
}

void RecentSetups::add(const std::string& path) {
    if (path.empty() || !isUtf8(path)) return;
    std::vector<std::string> list = paths();
    std::erase(list, path);
    // With eight entries listed, a new path pushes the eighth off the end. A path already listed
    // just moves to the top and the count stays the same.
    list.insert(list.begin(), path);
    if (list.size() > kMaxEntries) list.resize(kMaxEntries);
    store(list);
}

void RecentSetups::remove(const std::string& path) {
    std::vector<std::string> list = paths();
    // Nothing is written when the path was not in the list.
    if (std::erase(list, path)) store(list);
}

void RecentSetups::clear() { store({}); }

void RecentSetups::forgetMissing() {
    std::vector<std::string> list = paths();
    if (std::erase_if(list, [](const std::string& p) { return !exists(p); })) store(list);
}

void RecentSetups::store(const std::vector<std::string>& paths) {
    if (!settings_) {
        held_ = paths;
        return;
    }
    QStringList list;
    for (const std::string& p : paths) list << QString::fromStdString(p);
    // An empty list removes the key instead of storing an empty list.
    if (list.isEmpty())
        settings_->remove(kKey);
    else
        settings_->setValue(kKey, list);
    // The values are already set in QSettings, so paths() sees them while writes are held, and its
    // own sync writes them. Only the sync here waits.
    if (writesHeld_) {
        writePending_ = true;
        return;
    }
    settings_->sync();
}

void RecentSetups::releaseWrites() {
    writesHeld_ = false;
    // The file is synced only if some store happened while writes were held.
    if (writePending_ && settings_) settings_->sync();
    writePending_ = false;
}

}  // namespace zelk
