#pragma once

#include "core/base/Error.h"
#include "core/layout/LayoutEntry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zd::core {

// The playlist texts of the layout's checked entries, byte for byte: LF line ends, the entry
// names of playlistEntryName() and lengths in whole seconds.
std::string m3uText(std::vector<LayoutEntry const*> const& entries);
std::string plsText(std::vector<LayoutEntry const*> const& entries);

// Writes the entries as M3U or PLS by the file's extension, through a temporary file and a
// rename so a failed save leaves the previous playlist whole. Failure: CannotCreateFile with the path.
Status writePlaylist(std::filesystem::path const& file, std::vector<LayoutEntry const*> const& entries);

}
