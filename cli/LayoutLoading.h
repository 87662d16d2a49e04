#pragma once

#include "core/layout/LayoutModel.h"

#include <string>
#include <vector>

namespace zd::cli {

// A layout built from the command line's files and playlists: each file goes through the add
// queue and the add worker, as a file dropped on the main window would. Files that cannot be
// added are logged on standard error and counted.
struct LoadedLayout {
    LayoutModel layout;
    int failures { 0 };
};

void loadLayout(std::vector<std::string> const& inputs, int resyncLimit, LoadedLayout& loaded);

}
