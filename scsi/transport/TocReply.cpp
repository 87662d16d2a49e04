#include "scsi/transport/TocReply.h"

#include "core/text/Text.h"

namespace zd::scsi {

void lbaToMsf(std::int32_t lba, int& minute, int& second, int& frame)
{
    std::int32_t frames = lba + 150;
    if (frames < 0)
        frames = 0;
    minute = static_cast<int>(frames / 4500);
    second = static_cast<int>(frames / 75 % 60);
    frame = static_cast<int>(frames % 75);
}

std::int32_t msfToLba(int minute, int second, int frame)
{
    return (minute * 60 + second) * 75 + frame - 150;
}

std::int32_t TocReply::trackLength(std::size_t index) const
{
    std::int32_t next = index + 1 < tracks.size() ? tracks[index + 1].address : leadOut.address;
    return next - tracks[index].address;
}

Result<TocReply> parseTocReply(std::span<std::uint8_t const> reply, TocAddressing addressing)
{
    auto damaged = [](std::string what, std::int64_t position = -1) {
        return Error::format("The table of contents is damaged: " + what, position);
    };
    if (reply.size() < kTocHeaderLength)
        return damaged("the reply is shorter than its header");
    std::size_t dataLength = (std::size_t { reply[0] } << 8) | reply[1];
    std::size_t total = dataLength + 2;
    if (total > reply.size())
        return damaged(core::text::format("the header declares %zu bytes, the reply holds %zu", total, reply.size()), 0);
    if (dataLength < 2 || (dataLength - 2) % kTocDescriptorLength != 0)
        return damaged(core::text::format("a data length of %zu does not hold whole descriptors", dataLength), 0);

    TocReply toc;
    toc.firstTrack = reply[2];
    toc.lastTrack = reply[3];
    if (toc.firstTrack < 1 || toc.lastTrack > 99 || toc.firstTrack > toc.lastTrack)
        return damaged(core::text::format("tracks %d to %d", toc.firstTrack, toc.lastTrack), 2);
    std::size_t count = (dataLength - 2) / kTocDescriptorLength;
    std::size_t expected = static_cast<std::size_t>(toc.lastTrack - toc.firstTrack + 1) + 1;
    if (count != expected)
        return damaged(core::text::format("%zu descriptors for tracks %d to %d and the lead-out", count, toc.firstTrack, toc.lastTrack), 0);

    for (std::size_t i = 0; i < count; ++i) {
        std::size_t offset = kTocHeaderLength + i * kTocDescriptorLength;
        auto const* d = reply.data() + offset;
        TocDescriptor descriptor;
        descriptor.adrControl = d[1];
        descriptor.track = d[2];
        if (addressing == TocAddressing::Msf) {
            descriptor.minute = d[5];
            descriptor.second = d[6];
            descriptor.frame = d[7];
            if (descriptor.second > 59 || descriptor.frame > 74)
                return damaged(core::text::format("track %d has the time %02d:%02d:%02d", descriptor.track, descriptor.minute, descriptor.second, descriptor.frame), static_cast<std::int64_t>(offset));
            descriptor.address = msfToLba(descriptor.minute, descriptor.second, descriptor.frame);
        } else {
            descriptor.address = static_cast<std::int32_t>((std::uint32_t { d[4] } << 24) | (std::uint32_t { d[5] } << 16) | (std::uint32_t { d[6] } << 8) | d[7]);
            lbaToMsf(descriptor.address, descriptor.minute, descriptor.second, descriptor.frame);
        }
        bool last = i + 1 == count;
        int wantedTrack = last ? kLeadOutTrack : toc.firstTrack + static_cast<int>(i);
        if (descriptor.track != wantedTrack)
            return damaged(core::text::format("descriptor %zu is for track %d, %d was expected", i + 1, descriptor.track, wantedTrack), static_cast<std::int64_t>(offset));
        if (descriptor.address < 0 || (!toc.tracks.empty() && descriptor.address <= toc.tracks.back().address))
            return damaged(core::text::format("track %d starts at %d, not after the track before", descriptor.track, descriptor.address), static_cast<std::int64_t>(offset));
        if (last)
            toc.leadOut = descriptor;
        else
            toc.tracks.push_back(descriptor);
    }
    return toc;
}

}
