#include "core/playlist/PlaylistPaths.h"

#include "core/text/Text.h"

#include <algorithm>

namespace zd::core {

std::filesystem::path resolvePlaylistPath(std::filesystem::path const& playlist, std::string_view line)
{
    std::string value(line);
    std::replace(value.begin(), value.end(), '\\', '/');
    if (value.starts_with('/'))
        return value;
    bool driveLetter = value.size() >= 3 && value[1] == ':' && value[2] == '/';
    if (driveLetter)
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
