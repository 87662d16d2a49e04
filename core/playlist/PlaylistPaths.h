#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zd::core {

// Turns one playlist line or PLS "File" value into a file path. Backslashes become "/"; a path
// that starts with "/" (or "\") is absolute; anything else, ".." lines included, is relative to
// the playlist's folder. A Windows drive path ("E:\x.mp3") has no meaning here and is resolved
// like any relative line, so the add worker reports the same missing file from any folder.
std::filesystem::path resolvePlaylistPath(std::filesystem::path const& playlist, std::string_view line);

enum class PlaylistFormat { None, M3u, Pls };

// The format named by a file's extension, without regard to case.
PlaylistFormat playlistFormatOf(std::filesystem::path const& file);

}
