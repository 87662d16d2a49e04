/*
 * Turns the layout's checked entries into M3U or PLS text and writes it to a file whose format is
 * chosen by extension. Lengths come from cdBytes divided by kCdBytesPerSecond and are truncated to
 * whole seconds.
 */
#include "core/playlist/PlaylistWriter.h"

#include "core/ini/IniFile.h"
#include "core/layout/LayoutText.h"
#include "core/playlist/PlaylistPaths.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"

namespace zd::core {

std::string m3uText(std::vector<LayoutEntry const*> const& entries)
{
    std::string out = "#EXTM3U\n";
    for (auto const* entry : entries) {
        // Each entry takes two lines: "#EXTINF:<seconds>, <name>" and then its path.
        out += text::format("#EXTINF:%u, ", entry->cdBytes / kCdBytesPerSecond) + playlistEntryName(*entry) + "\n";
        out += entry->path + "\n";
    }
    return out;
}

std::string plsText(std::vector<LayoutEntry const*> const& entries)
{
    std::string out = "[playlist]\n";
    int number = 0;
    for (auto const* entry : entries) {
        ++number;
        out += text::format("File%d=", number) + entry->path + "\n";
        out += text::format("Title%d=", number) + playlistEntryName(*entry) + "\n";
        out += text::format("Length%d=%u\n", number, entry->cdBytes / kCdBytesPerSecond);
    }
    // The count follows the entries; an empty list writes only "[playlist]", NumberOfEntries=0 and
    // Version=2.
    out += text::format("NumberOfEntries=%d\nVersion=2\n", number);
    return out;
}

Status writePlaylist(std::filesystem::path const& file, std::vector<LayoutEntry const*> const& entries)
{
    std::string bytes;
    switch (playlistFormatOf(file)) {
    case PlaylistFormat::M3u:
        bytes = m3uText(entries);
        break;
    case PlaylistFormat::Pls:
        bytes = plsText(entries);
        break;
    case PlaylistFormat::None:
        // An unknown extension fails before anything on disk is touched.
        return Error::unsupported(langFormat(StringId::CannotCreateFile, file.c_str()));
    }
    auto status = writeFileAtomically(file, bytes);
    if (!status.ok())
        return Error::io(langFormat(StringId::CannotCreateFile, file.c_str()));
    return {};
}

}
