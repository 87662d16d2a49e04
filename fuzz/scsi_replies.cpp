// Device replies over arbitrary bytes: READ TOC (both address forms), MODE SENSE(10), INQUIRY and
// sense data. Nothing may be read past the reply, and an accepted table of contents must number
// its tracks 1-99 without gaps and run upwards to its lead-out.

#include "disc/CdLimits.h"
#include "scsi/transport/Inquiry.h"
#include "scsi/transport/ModePage.h"
#include "scsi/transport/Sense.h"
#include "scsi/transport/TocReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::span<std::uint8_t const> reply(data, size);
    for (auto addressing : { zd::scsi::TocAddressing::Lba, zd::scsi::TocAddressing::Msf }) {
        auto toc = zd::scsi::parseTocReply(reply, addressing);
        if (!toc.ok())
            continue;
        if (toc->tracks.empty() || !zd::disc::isTrackNumber(toc->firstTrack()) || !zd::disc::isTrackNumber(toc->lastTrack()))
            std::abort();
        for (std::size_t i = 0; i < toc->tracks.size(); ++i) {
            if (toc->trackLength(i) <= 0 || toc->tracks[i].number != toc->firstTrack() + static_cast<int>(i))
                std::abort();
        }
    }
    int wanted = size > 0 ? data[0] : 0;
    if (auto page = zd::scsi::parseModeSense10(reply, wanted); page.ok() && page->page.size() > static_cast<std::size_t>(wanted))
        std::abort();
    if (auto inquiry = zd::scsi::parseInquiry(reply); inquiry.ok() && (inquiry->vendor.size() > 8 || inquiry->product.size() > 16))
        std::abort();
    auto sense = zd::scsi::SenseData::fromBytes(reply);
    if (sense.key > 0x0F)
        std::abort();
    return 0;
}
