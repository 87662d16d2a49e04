#pragma once

#include "core/sync/Event.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zd::core {

// The files that paths handed to the program stand for (dropped on the window, named on the
// command line): a playlist stands for the files it lists, a folder for the WAV and MP3 files
// in it and its subfolders (names in sorted order), any other path for itself.
struct ExpandedPaths {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> failures; // one text per playlist or folder that could not be read
};

// Walks folders without following links into folders already seen; ends early once `stop` is
// set, with what it has.
ExpandedPaths expandPaths(std::vector<std::filesystem::path> const& inputs, Event const* stop = nullptr);

}
