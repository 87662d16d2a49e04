#pragma once

#include "disc/toc/DiscToc.h"

#include <cstdint>
#include <string>

namespace zd::rip {

// The disc id of the local cache and of the extraction folder: the sum, wrapping at 2^32, of each
// audio track's MSF start address read as one big-endian number (minutes << 16 | seconds << 8 |
// frames). Data tracks and the lead-out are left out.
std::uint32_t computeCacheDiscId(disc::DiscToc const& toc);

// The cache section of a disc: its id in lower-case hexadecimal without leading zeros.
std::string cacheSectionName(std::uint32_t cacheDiscId);

}
