#pragma once

#include "core/base/Error.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace zd::core {

// The file paths a playlist names, in file order, resolved against the playlist's folder.
// M3U: every line that is not empty, not a "#" comment and not an http:// or ftp:// address
// (tested without regard to case). PLS: the value of every key starting with "File" (case
// matters), in line order whatever their numbers, except http:// and ftp:// values.
std::vector<std::filesystem::path> parseM3u(std::filesystem::path const& playlist, std::string_view text);
std::vector<std::filesystem::path> parsePls(std::filesystem::path const& playlist, std::string_view text);

// Reads a playlist by its extension; an unreadable file gives CannotOpenFileLine with its path. A file
// with another extension names nothing.
Result<std::vector<std::filesystem::path>> readPlaylist(std::filesystem::path const& playlist);

}
