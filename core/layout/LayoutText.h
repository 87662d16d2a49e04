#pragma once

#include "core/layout/LayoutEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zd::core {

inline constexpr std::uint32_t kCdBytesPerMinute = 60 * kCdBytesPerSecond;

// The file name of a path between its last "/" and its last ".", as titles fall back to.
std::string fileTitle(std::string const& path);

// The title shown for an entry: its title, or the file title when that is empty.
std::string displayTitle(LayoutEntry const& entry);

// The Length column: "  mm:ss" for a measured length, "~mm:ss" for an estimate.
std::string lengthText(LayoutEntry const& entry);

// The name a playlist gives a track: "artist - title", UnknownArtistTitle with the title when there
// is no artist, or the file title when there is no title.
std::string playlistEntryName(LayoutEntry const& entry);

// The table of contents of the checked entries as Copy TOC puts it on the clipboard.
std::string tocText(std::vector<LayoutEntry const*> const& checkedEntries);

}
