#include "core/playlist/PlaylistPaths.h"

#include "core/text/Text.h"

#include <algorithm>

namespace zd::core {

std::filesystem::path resolvePlaylistPath(std::filesystem::path const& playlist, std::string_view line)
{
    std::string value(line);
    std::replace(value.begin(), value.end(), '\\', '/');
    // Only a path that starts with "/" is absolute here. A line with a drive letter ("E:\\x.wav")
    // names nothing on this system; it resolves against the playlist's folder like any relative
    // line, so it fails the same way whatever the current folder is.
    if (value.starts_with('/'))
        return value;
    return playlist.parent_path() / value;
}

PlaylistFormat playlistFormatOf(std::filesystem::path const& file)
{
    std::string extension = text::toLower(file.extension().string());
    if (extension == ".m3u")
        return PlaylistFormat::M3u;
    if (extension == ".pls")
        return PlaylistFormat::Pls;
    return PlaylistFormat::None;
}

}
