/*
 * Builds the byte images of the drive's replies: INQUIRY data, mode page 2A, the MODE SENSE(10)
 * wrapping of a page and the READ TOC format 0 list. Two helpers write fields into zero-filled
 * vectors, so every byte left unset stays 0.
 */
#include "emulator/MmcReplies.h"

#include "disc/CdLimits.h"
#include "emulator/EmulatedDrive.h"

#include <algorithm>

namespace zd::emulator {

namespace {

// Text longer than `width` is cut and shorter text is padded with spaces; the caller must leave
// room for offset + width bytes.
void putText(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t width, std::string_view text)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
}

void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int width)
{
    // Writes from the last byte backwards, shifting the value right by 8 each step; for example,
    // 7056 at width 2 becomes 0x1B then 0x90.
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFF);
}

}

std::vector<std::uint8_t> inquiryReply(EmulatedIdentity const& identity)
{
    std::vector<std::uint8_t> reply(96);
    reply[0] = 0x05; // peripheral device type: CD/DVD device
    reply[1] = 0x80; // removable medium
    reply[2] = 0x05; // SPC-3
    reply[3] = 0x02; // response data format 2
    // The additional length counts the bytes after byte 4: 96 - 5 = 91.
    reply[4] = static_cast<std::uint8_t>(reply.size() - 5);
    putText(reply, 8, 8, identity.vendor);
    putText(reply, 16, 16, identity.product);
    putText(reply, 32, 4, identity.revision);
    return reply;
}

std::vector<std::uint8_t> capabilitiesPage(bool writer)
{
    std::vector<std::uint8_t> page(32);
    page[0] = scsi::mmc::kCapabilitiesPage;
    // The page length counts the bytes after the two header bytes, here 30.
    page[1] = static_cast<std::uint8_t>(page.size() - 2);
    page[2] = 0x03;                 // reads CD-R and CD-RW
    page[3] = writer ? 0x07 : 0x00; // writes CD-R, CD-RW; test write
    page[4] = 0x01;                 // audio play
    page[5] = 0x03;                 // CD-DA commands supported, CD-DA stream is accurate
    page[6] = 0x29;                 // tray loading mechanism, eject, lock
    putBigEndian(page, 8, 7056, 2);  // maximum read speed, kB/s (40x)
    putBigEndian(page, 10, 256, 2);  // volume levels
    putBigEndian(page, 12, 2048, 2); // buffer size, KB
    putBigEndian(page, 14, 7056, 2); // current read speed
    putBigEndian(page, 18, writer ? 8467 : 0, 2); // maximum write speed (48x)
    putBigEndian(page, 20, writer ? 8467 : 0, 2); // current write speed
    return page;
}

std::vector<std::uint8_t> modeSenseReply(std::vector<std::uint8_t> const& page, bool changeable)
{
    std::vector<std::uint8_t> reply(8 + page.size());
    // The mode data length leaves out its own two bytes, so a 32-byte page gives a 40-byte reply
    // that states 38. Bytes 2 to 7 stay 0, so no block descriptor follows.
    putBigEndian(reply, 0, static_cast<std::uint32_t>(reply.size() - 2), 2);
    std::copy(page.begin(), page.end(), reply.begin() + 8);
    // The page code and length bytes are kept and every value after them is zeroed, so nothing is
    // reported as changeable.
    if (changeable && page.size() > 2)
        std::fill(reply.begin() + 10, reply.end(), std::uint8_t { 0 });
    return reply;
}

std::vector<std::uint8_t> tocReply(DiscLayout const& layout, scsi::TocAddressing addressing, int startingTrack)
{
    std::vector<DiscTrack const*> listed;
    // The lead-out as starting track lists no tracks, only the lead-out itself; any other value
    // lists the tracks numbered at or above it.
    if (startingTrack != disc::kLeadOutTrack) {
        for (auto const& track : layout.tracks) {
            if (track.number >= startingTrack)
                listed.push_back(&track);
        }
        if (listed.empty())
            return {};
    }
    // Example: two listed tracks give 4 + 8 × 3 = 28 bytes, with 26 in the length field.
    std::vector<std::uint8_t> reply(4 + 8 * (listed.size() + 1));
    putBigEndian(reply, 0, static_cast<std::uint32_t>(reply.size() - 2), 2);
    reply[2] = static_cast<std::uint8_t>(layout.firstTrack());
    reply[3] = static_cast<std::uint8_t>(layout.lastTrack());
    auto put = [&](std::size_t at, int number, std::uint8_t control, std::int32_t lba) {
        reply[at + 1] = static_cast<std::uint8_t>(0x10 | (control & 0x0F)); // ADR 1: Q position data
        reply[at + 2] = static_cast<std::uint8_t>(number);
        if (addressing == scsi::TocAddressing::Msf) {
            disc::Msf time = disc::Msf::fromLba(lba);
            reply[at + 5] = static_cast<std::uint8_t>(time.minute);
            reply[at + 6] = static_cast<std::uint8_t>(time.second);
            reply[at + 7] = static_cast<std::uint8_t>(time.frame);
        } else {
            putBigEndian(reply, at + 4, static_cast<std::uint32_t>(lba), 4);
        }
    };
    std::size_t at = 4;
    for (auto const* track : listed) {
        put(at, track->number, track->control, track->startLba);
        at += 8;
    }
    // The lead-out descriptor takes the last track's control bits, or 0 on a disc without tracks.
    std::uint8_t lastControl = layout.tracks.empty() ? 0 : layout.tracks.back().control;
    put(at, disc::kLeadOutTrack, lastControl, layout.leadOutLba);
    return reply;
}

}
