#pragma once

#include "core/base/Error.h"
#include "disc/toc/DiscToc.h"

#include <cstdint>
#include <vector>

namespace zd::rip {

// What a CDDB query says about a disc: its disc id and the numbers the query command lists.
struct CddbDiscId {
    std::uint32_t id { 0 };
    int trackCount { 0 };             // last track number - first + 1
    std::vector<int> frameOffsets;    // each track's start in frames, the 2-second gap included
    int leadOutSeconds { 0 };         // the lead-out's address in whole seconds, gap included
};

// The CDDB disc id: (sum of the decimal digit sums of each track's start in whole seconds, mod
// 255) << 24 | playing time in whole seconds << 8 | track count. Data tracks count like audio
// tracks. Fails on a table of contents that checkToc refuses.
Result<CddbDiscId> computeCddbDiscId(disc::DiscToc const& toc);

}
