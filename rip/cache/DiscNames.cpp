/*
 * Builds the names shown for a disc in three layers: defaults from freshDiscNames, then the cache
 * through applyCachedInfo, then a CDDB read through applyReadDecision. Each later layer overwrites
 * only what it carries.
 */
#include "rip/cache/DiscNames.h"

#include "core/strings/Language.h"

namespace zd::rip {

DiscNames freshDiscNames(int rowCount)
{
    DiscNames names;
    names.windowTitle = core::langString(core::StringId::ImportTitle);
    // Shown track numbers are one-based: row 0 shows as track 1.
    for (int row = 0; row < rowCount; ++row)
        names.rowTitles.push_back(core::langFormat(core::StringId::TrackNumberTitle, row + 1));
    return names;
}

void applyCachedInfo(DiscNames& names, CachedDiscInfo const& info)
{
    if (info.artist)
        names.artist = *info.artist;
    if (info.album)
        names.album = *info.album;
    if (info.windowTitle)
        names.windowTitle = *info.windowTitle;
    // Bounded by both sizes, so cached titles for rows past the end of the list are ignored.
    for (std::size_t row = 0; row < info.rowTitles.size() && row < names.rowTitles.size(); ++row) {
        if (info.rowTitles[row])
            names.rowTitles[row] = *info.rowTitles[row];
    }
}

Status applyReadDecision(DiscNames& names, ReadDecision const& decision, DiscInfoCache const& cache, std::uint32_t cacheDiscId)
{
    if (!decision.found)
        return {};
    names.windowTitle = decision.windowTitle;
    if (decision.names) {
        names.artist = decision.names->artist;
        names.album = decision.names->title;
    }
    // A track number indexes the rows directly (0 is the first row); negative or too large numbers
    // are skipped.
    for (CddbTrackTitle const& title : decision.titles) {
        if (title.track >= 0 && static_cast<std::size_t>(title.track) < names.rowTitles.size())
            names.rowTitles[static_cast<std::size_t>(title.track)] = title.title;
    }
    // The cache gets names.artist and names.album, which keep their earlier values when DTITLE
    // gave no split names.
    return cache.store(cacheDiscId, names.artist, names.album, decision.titles);
}

}
