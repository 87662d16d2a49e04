/*
 * Checks a READ TOC format 0 reply, header first and then each descriptor, and builds a DiscToc
 * from it. Every rejection goes through one helper, so each text starts alike and carries the byte
 * offset of the bad field. Tracks collect in order, and the final descriptor supplies the lead-out
 * address.
 */
#include "scsi/transport/TocReply.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"

namespace zd::scsi {

Result<disc::DiscToc> parseTocReply(std::span<std::uint8_t const> reply, TocAddressing addressing)
{
    // Positions are byte offsets into the reply: 0 for the length, 2 for the track numbers, a
    // descriptor's start for its fields, and -1 when the header itself is too short.
    auto damaged = [](std::string what, std::int64_t position = -1) {
        return Error::format("The table of contents is damaged: " + what, position);
    };
    if (reply.size() < kTocHeaderLength)
        return damaged("the reply is shorter than its header");
    // The big-endian length counts the bytes after itself, hence +2: tracks 1 to 12 plus the
    // lead-out give 2 + 13 x 8 = 106, or 108 bytes in all.
    std::size_t dataLength = (std::size_t { reply[0] } << 8) | reply[1];
    std::size_t total = dataLength + 2;
    if (total > reply.size())
        return damaged(core::text::format("the header declares %zu bytes, the reply holds %zu", total, reply.size()), 0);
    if (dataLength < 2 || (dataLength - 2) % kTocDescriptorLength != 0)
        return damaged(core::text::format("a data length of %zu does not hold whole descriptors", dataLength), 0);

    int firstTrack = reply[2];
    int lastTrack = reply[3];
    if (!disc::isTrackNumber(firstTrack) || !disc::isTrackNumber(lastTrack) || firstTrack > lastTrack)
        return damaged(core::text::format("tracks %d to %d", firstTrack, lastTrack), 2);
    std::size_t count = (dataLength - 2) / kTocDescriptorLength;
    // Tracks 1 to 12 need 12 descriptors plus one for the lead-out, so 13.
    std::size_t expected = static_cast<std::size_t>(lastTrack - firstTrack + 1) + 1;
    if (count != expected)
        return damaged(core::text::format("%zu descriptors for tracks %d to %d and the lead-out", count, firstTrack, lastTrack), 0);

    disc::DiscToc toc;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t offset = kTocHeaderLength + i * kTocDescriptorLength;
        auto const* d = reply.data() + offset;
        disc::DiscTocTrack descriptor;
        // Byte 1 holds ADR and control, byte 2 the track number, and bytes 4-7 the address.
        descriptor.adrControl = d[1];
        descriptor.number = d[2];
        if (addressing == TocAddressing::Msf) {
            // In MSF form byte 4 is not read; seconds and frames are range-checked, minutes are
            // not.
            disc::Msf time { d[5], d[6], d[7] };
            if (time.second >= 60 || time.frame >= disc::Msf::kFramesPerSecond)
                return damaged(core::text::format("track %d has the time %02d:%02d:%02d", descriptor.number, time.minute, time.second, time.frame), static_cast<std::int64_t>(offset));
            descriptor.startLba = time.lba();
        } else {
            // An address with its top bit set becomes negative, and the rising-order check below
            // rejects it.
            descriptor.startLba = static_cast<std::int32_t>((std::uint32_t { d[4] } << 24) | (std::uint32_t { d[5] } << 16) | (std::uint32_t { d[6] } << 8) | d[7]);
        }
        bool last = i + 1 == count;
        int wantedTrack = last ? disc::kLeadOutTrack : firstTrack + static_cast<int>(i);
        if (descriptor.number != wantedTrack)
            return damaged(core::text::format("descriptor %zu is for track %d, %d was expected", i + 1, descriptor.number, wantedTrack), static_cast<std::int64_t>(offset));
        // Addresses must rise strictly, the lead-out included, so two tracks at one address or a
        // lead-out before the last track fail.
        if (descriptor.startLba < 0 || (!toc.tracks.empty() && descriptor.startLba <= toc.tracks.back().startLba))
            return damaged(core::text::format("track %d starts at %d, not after the track before", descriptor.number, descriptor.startLba), static_cast<std::int64_t>(offset));
        if (last)
            toc.leadOutLba = descriptor.startLba;
        else
            toc.tracks.push_back(descriptor);
    }
    return toc;
}

}
