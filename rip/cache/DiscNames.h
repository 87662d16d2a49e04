#pragma once

#include "core/base/Error.h"
#include "rip/cache/DiscInfoCache.h"
#include "rip/cddb/CddbLookup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zd::rip {

// The names the import shows for the disc in the drive: the window title, the disc's artist and
// album (handed on with every extracted file) and the Title column of each track row.
struct DiscNames {
    std::string windowTitle;
    std::string artist;
    std::string album;
    std::vector<std::string> rowTitles;
};

// The names after a refresh, before the cache or CDDB is asked: ImportTitle as the window title,
// no artist or album, and TrackNumberTitle "Track %02d" for each row.
DiscNames freshDiscNames(int rowCount);

// What the cache knows replaces what it names; everything else stays.
void applyCachedInfo(DiscNames& names, CachedDiscInfo const& info);

// A read that found something: the window title, the artist and album when the DTITLE text gave
// them, the title of each row the reply names (numbers without a row change nothing); then the
// disc's artist, album and every title of the reply go to the cache (when it is on). The error
// is that of the cache write; the names are updated either way.
Status applyReadDecision(DiscNames& names, ReadDecision const& decision, DiscInfoCache const& cache, std::uint32_t cacheDiscId);

}
