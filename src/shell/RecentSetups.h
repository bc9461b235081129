// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The setups opened or saved last, most recent first, at most eight: the File menu's Recent
// Setups. They are kept in the program's settings (QSettings) when it is handed one, so that
// they outlast the run; without one the list lives as long as the window.
#include <QSettings>
#include <memory>
#include <string>
#include <vector>

namespace zelk {

class RecentSetups {
public:
    static constexpr std::size_t kMaxEntries = 8;

    // From now on the list is read from and written to `settings` (its entry "recentSetups").
    void keepIn(std::unique_ptr<QSettings> settings);

    // Full paths, most recent first.
    std::vector<std::string> paths() const;
    // `path` goes to the top (once). A path that is not UTF-8 is not kept: the settings hold text.
    void add(const std::string& path);
    void remove(const std::string& path);
    void clear();
    // Drops the entries whose file is no longer there.
    void forgetMissing();

    // While writes are held, a change is kept in memory (the list shows it) and written to the
    // settings file when they are released, or at the next read: at start-up the windows do not
    // wait for the file's lock, write and rename.
    void holdWrites() { writesHeld_ = true; }
    void releaseWrites();

private:
    void store(const std::vector<std::string>& paths);

    std::unique_ptr<QSettings> settings_;
    std::vector<std::string> held_;  // the list while there are no settings
    bool writesHeld_ = false;
    bool writePending_ = false;
};

}  // namespace zelk
