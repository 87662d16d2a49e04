#pragma once

#include "core/base/Error.h"
#include "disc/toc/DiscToc.h"
#include "scsi/transport/CommandBlocks.h"

#include <cstdint>
#include <span>

namespace zd::scsi {

inline constexpr int kTocHeaderLength = 4;
inline constexpr int kTocDescriptorLength = 8;

// Reads a READ TOC format 0 reply into a table of contents. With MSF addressing the minutes,
// seconds and frames the drive sent (which count the 150-sector gap before address 0) become
// logical addresses. The header's data length must fit the reply and describe whole
// descriptors; the tracks must run first..last in rising order with rising addresses and end
// with the lead-out. Anything else is a Format error that names what is wrong.
Result<disc::DiscToc> parseTocReply(std::span<std::uint8_t const> reply, TocAddressing addressing);

}
