/*
 * Builds the MMC reply bytes for READ DISC INFORMATION and READ TRACK INFORMATION of the emulated
 * CD-R. Each builder zero-fills a fixed-size buffer and writes the length field, which is the size
 * less its own two bytes (34 gives 32). It then fills only the fields it knows, leaving the rest
 * zero. Multi-byte numbers go in big-endian and times as MSF fields.
 */
#include "emulator/recorder/RecorderReplies.h"

#include <algorithm>

namespace zd::emulator {

namespace {

constexpr std::size_t kDiscInformationBytes = 34;
constexpr std::size_t kTrackInformationBytes = 36;

// Writes the low `width` bytes of value, most significant first: 0x0102 with width 2 puts 0x01 at
// offset and 0x02 at offset + 1.
void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int width)
{
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value & 0xFF);
}

// An MMC MSF field is a zero byte, then minute, second and frame as plain binary.
void putMsf(std::vector<std::uint8_t>& bytes, std::size_t offset, disc::Msf time)
{
    bytes[offset] = 0;
    bytes[offset + 1] = static_cast<std::uint8_t>(time.minute);
    bytes[offset + 2] = static_cast<std::uint8_t>(time.second);
    bytes[offset + 3] = static_cast<std::uint8_t>(time.frame);
}

}

std::vector<std::uint8_t> discInformationReply(DiscStatus status, BlankDisc const& disc, DiscLayout const* layout)
{
    std::vector<std::uint8_t> reply(kDiscInformationBytes);
    putBigEndian(reply, 0, static_cast<std::uint32_t>(reply.size() - 2), 2);
    // Byte 2: state of the last session (bits 2-3: empty, incomplete, -, complete), disc status.
    int sessionState = status == DiscStatus::Complete ? 3 : static_cast<int>(status);
    // Complete becomes session state 3, while Empty and Incomplete keep 0 and 1. An incomplete
    // disc therefore gives (1 << 2) | 1 = 0x05 and a complete one (3 << 2) | 2 = 0x0E.
    reply[2] = static_cast<std::uint8_t>((sessionState << 2) | static_cast<int>(status));
    int first = layout ? layout->firstTrack() : 1;
    int last = layout ? layout->lastTrack() : 1;
    reply[3] = static_cast<std::uint8_t>(first); // first track on the disc
    reply[4] = 1;                                 // sessions
    reply[5] = static_cast<std::uint8_t>(first); // first track of the last session
    reply[6] = static_cast<std::uint8_t>(last);  // last track of the last session
    reply[7] = 0x20;                              // unrestricted use
    reply[8] = 0x00;                              // disc type: CD-DA or CD-ROM
    if (status == DiscStatus::Complete) {
        // A complete disc takes no further lead-in, so bytes 16-23 (lead-in start and last
        // lead-out start) are all 0xFF.
        std::fill(reply.begin() + 16, reply.begin() + 24, std::uint8_t { 0xFF });
    } else {
        putMsf(reply, 16, disc.leadInStart);
        putMsf(reply, 20, disc.lastLeadOutStart());
    }
    return reply;
}

std::vector<std::uint8_t> invisibleTrackReply(BlankDisc const& disc, int nextWritable)
{
    std::vector<std::uint8_t> reply(kTrackInformationBytes);
    putBigEndian(reply, 0, static_cast<std::uint32_t>(reply.size() - 2), 2);
    reply[2] = 1;    // track
    reply[3] = 1;    // session
    reply[6] = 0x4F; // blank, data mode not yet known
    reply[7] = 0x01; // the next writable address is valid
    putBigEndian(reply, 12, static_cast<std::uint32_t>(nextWritable), 4);
    // Free sectors are the capacity less the next writable address. A negative address, still in
    // the lead-in, counts as 0, and the result never drops below 0. With capacity 1000, next -150
    // gives 1000 and next 400 gives 600.
    putBigEndian(reply, 16, static_cast<std::uint32_t>(std::max(disc.capacityFrames - std::max(nextWritable, 0), 0)), 4);
    // The invisible track's size is the whole capacity.
    putBigEndian(reply, 24, static_cast<std::uint32_t>(disc.capacityFrames), 4);
    return reply;
}

std::optional<std::vector<std::uint8_t>> recordedTrackReply(DiscLayout const& layout, int number)
{
    auto track = std::find_if(layout.tracks.begin(), layout.tracks.end(), [&](DiscTrack const& t) { return t.number == number; });
    if (track == layout.tracks.end())
        return std::nullopt;
    int start = track->startLba;
    // A track ends where the next track's pause begins, or at the lead-out for the last track. For
    // example, track 1 starting at 150 with track 2's pause at 5000 gives size 4850 and last
    // recorded address 4999.
    int end = track + 1 != layout.tracks.end() ? (track + 1)->pauseLba : layout.leadOutLba;
    std::vector<std::uint8_t> reply(kTrackInformationBytes);
    putBigEndian(reply, 0, static_cast<std::uint32_t>(reply.size() - 2), 2);
    reply[2] = static_cast<std::uint8_t>(number);
    reply[3] = 1;
    reply[5] = static_cast<std::uint8_t>(track->control & 0x0F); // track mode: the Q control bits
    putBigEndian(reply, 8, static_cast<std::uint32_t>(start), 4);
    putBigEndian(reply, 24, static_cast<std::uint32_t>(end - start), 4);
    putBigEndian(reply, 28, static_cast<std::uint32_t>(end - 1), 4); // last recorded address
    reply[7] = 0x02; // the last recorded address is valid
    return reply;
}

}
