#pragma once

#include "core/base/Error.h"
#include "scsi/transport/CommandBlocks.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zd::scsi {

// One descriptor of a READ TOC format 0 reply. `address` is the logical block address; with
// MSF addressing it is converted from the minutes, seconds and frames the drive sent (which
// count the 150-sector gap before address 0).
struct TocDescriptor {
    int track { 0 };               // 1-99, or 0xAA for the lead-out
    std::uint8_t adrControl { 0 }; // ADR in the high four bits, CONTROL in the low four
    std::int32_t address { 0 };
    int minute { 0 }, second { 0 }, frame { 0 }; // the MSF form of the address

    bool isData() const { return (adrControl & 0x04) != 0; }
};

inline constexpr int kLeadOutTrack = 0xAA;
inline constexpr int kTocHeaderLength = 4;
inline constexpr int kTocDescriptorLength = 8;

// A checked table of contents: the tracks in disc order, then the lead-out.
struct TocReply {
    int firstTrack { 0 };
    int lastTrack { 0 };
    std::vector<TocDescriptor> tracks;
    TocDescriptor leadOut;

    // Sectors from a track's start to the next track's (or the lead-out's).
    std::int32_t trackLength(std::size_t index) const;
};

// Reads a READ TOC format 0 reply. The header's data length must fit the reply and describe
// whole descriptors; the tracks must run first..last in rising order with rising addresses and
// end with the lead-out. Anything else is a Format error that names what is wrong.
Result<TocReply> parseTocReply(std::span<std::uint8_t const> reply, TocAddressing addressing);

// Logical block address <-> the minutes, seconds and frames of a TOC (Red Book: address 0 lies
// at 00:02:00).
void lbaToMsf(std::int32_t lba, int& minute, int& second, int& frame);
std::int32_t msfToLba(int minute, int second, int frame);

}
