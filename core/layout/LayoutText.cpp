/*
 * Builds the texts the layout shows and copies out, each from a LayoutEntry's fields alone: the
 * file title used when an entry has no title, the Length column, the name a playlist gives a
 * track, and the TOC text.
 */
#include "core/layout/LayoutText.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

namespace zd::core {

std::string fileTitle(std::string const& path)
{
    // Only "/" counts as a separator; a dot that lies before it, in a folder name, is ignored, so
    // "/a.b/track" gives "track".
    std::size_t slash = path.find_last_of('/');
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.find_last_of('.');
    std::size_t end = dot == std::string::npos || dot < start ? path.size() : dot;
    return path.substr(start, end - start);
}

std::string displayTitle(LayoutEntry const& entry)
{
    return entry.title.empty() ? fileTitle(entry.path) : entry.title;
}

std::string lengthText(LayoutEntry const& entry)
{
    // Minutes are whole minutes of bytes and seconds the remainder: 200 seconds of bytes show
    // "03:20", after two spaces when measured or a tilde when estimated.
    return text::format(entry.measured == LengthKind::Measured ? "  %02d:%02d" : "~%02d:%02d",
        static_cast<int>(entry.cdBytes / kCdBytesPerMinute), static_cast<int>((entry.cdBytes / kCdBytesPerSecond) % 60));
}

std::string playlistEntryName(LayoutEntry const& entry)
{
    if (entry.title.empty())
        return fileTitle(entry.path);
    if (entry.artist.empty())
        return langFormat(StringId::UnknownArtistTitle, entry.title.c_str());
    return entry.artist + " - " + entry.title;
}

std::string tocText(std::vector<LayoutEntry const*> const& checkedEntries)
{
    std::string toc;
    int number = 0;
    for (auto const* entry : checkedEntries) {
        ++number;
        // Each line uses the entry's own length, rounded down to whole seconds, numbered from 1 in
        // the order given.
        int minutes = static_cast<int>(entry->cdBytes / kCdBytesPerMinute);
        int seconds = static_cast<int>((entry->cdBytes / kCdBytesPerSecond) % 60);
        std::string title = displayTitle(*entry);
        if (!entry->artist.empty())
            toc += text::format("%d\t%s - %s\t%02d:%02d\n", number, entry->artist.c_str(), title.c_str(), minutes, seconds);
        else
            toc += langFormat(StringId::UnknownArtistTocLine, number, title.c_str(), minutes, seconds); // no line end of its own
    }
    // A blank line ends the text; with no checked entries the result is a single line feed.
    return toc + "\n";
}

}
