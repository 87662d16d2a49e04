#pragma once

#include "core/layout/AddWorker.h"
#include "core/layout/LayoutModel.h"
#include "core/log/LogLine.h"

#include <mutex>
#include <string>
#include <vector>

namespace zd::cli {

// Collects what the add worker delivers, in order, for the command's own thread; files that
// cannot be added are logged on standard error and counted.
class LayoutCollector final : public core::AddWorkerEvents, public core::LogSink {
public:
    void entryReady(core::LayoutEntry entry) override;
    void busyChanged(bool) override { }
    void showLog() override { }
    void log(std::string_view text) override;

    std::vector<core::LayoutEntry> takeEntries();
    int failures() const;

private:
    mutable std::mutex m_mutex;
    std::vector<core::LayoutEntry> m_entries;
    int m_failures { 0 };
};

// A layout built from the command line's files and playlists: each file goes through the add
// queue and the add worker, as a file dropped on the main window would. Files that cannot be
// added are logged on standard error and counted.
struct LoadedLayout {
    core::LayoutModel layout;
    int failures { 0 };
};

void loadLayout(std::vector<std::string> const& inputs, int resyncLimit, LoadedLayout& loaded);

}
