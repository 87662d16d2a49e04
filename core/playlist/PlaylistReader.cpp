/*
 * Reads M3U and PLS playlists into lists of resolved file paths. readPlaylist loads the whole file
 * as bytes and picks a parser by extension. Each parser splits the text with forEachLine, drops
 * comments, section headers and stream addresses, and passes every remaining value to
 * resolvePlaylistPath.
 */
#include "core/playlist/PlaylistReader.h"

#include "core/playlist/PlaylistPaths.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <fstream>
#include <sstream>

namespace zd::core {

namespace {

// Calls visit for each piece between CR or LF characters, so a CRLF pair yields an empty piece
// that both parsers skip: "a\r\nb" visits "a", "", "b". A final line end adds no extra piece.
template<typename Visit>
void forEachLine(std::string_view text, Visit visit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

bool isStreamAddress(std::string_view value)
{
    return value.starts_with("http://") || value.starts_with("ftp://");
}

}

std::vector<std::filesystem::path> parseM3u(std::filesystem::path const& playlist, std::string_view text)
{
    std::vector<std::filesystem::path> paths;
    // Editors on other systems often start a UTF-8 playlist with a byte order mark.
    text = text::skipByteOrderMark(text);
    forEachLine(text, [&](std::string_view line) {
        line = text::trim(line);
        if (line.empty() || line.front() == '#')
            return;
        // Names on Linux are case-sensitive: the line keeps its case, only the address test
        // looks at a lower-cased copy.
        if (isStreamAddress(text::toLower(line.substr(0, 7))))
            return;
        paths.push_back(resolvePlaylistPath(playlist, line));
    });
    return paths;
}

std::vector<std::filesystem::path> parsePls(std::filesystem::path const& playlist, std::string_view text)
{
    std::vector<std::filesystem::path> paths;
    text = text::skipByteOrderMark(text);
    forEachLine(text, [&](std::string_view line) {
        line = text::trim(line);
        if (line.empty() || line.front() == '[')
            return;
        auto equals = line.find('=');
        // Skips lines with no key, such as "=x.mp3"; the value is everything after the first '='.
        if (equals == std::string_view::npos || equals == 0)
            return;
        std::string_view key = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        // Any key that starts with File counts, so File1 and File10 are both taken, in line order
        // rather than by their numbers.
        if (!key.starts_with("File") || value.empty() || isStreamAddress(value))
            return;
        paths.push_back(resolvePlaylistPath(playlist, value));
    });
    return paths;
}

Result<std::vector<std::filesystem::path>> readPlaylist(std::filesystem::path const& playlist)
{
    std::ifstream in(playlist, std::ios::binary);
    std::error_code ec;
    // ifstream can open a folder on Linux, so folders are rejected separately; the error code is
    // ignored, and a failed check counts as not a folder.
    if (!in || std::filesystem::is_directory(playlist, ec))
        return Error::io(langFormat(StringId::CannotOpenFileLine, playlist.c_str()));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return Error::io(langFormat(StringId::FileReadErrorLine, playlist.c_str()));
    switch (playlistFormatOf(playlist)) {
    case PlaylistFormat::M3u:
        return parseM3u(playlist, bytes.str());
    case PlaylistFormat::Pls:
        return parsePls(playlist, bytes.str());
    case PlaylistFormat::None:
        break;
    }
    // An unknown extension is a success with no paths, not an error.
    return std::vector<std::filesystem::path> {};
}

}
