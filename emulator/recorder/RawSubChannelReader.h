#pragma once

#include "disc/Msf.h"
#include "disc/cue/ImageLayout.h"
#include "emulator/recorder/RecorderOptions.h"
#include "emulator/recorder/Refusal.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace zd::disc {
struct DecodedQ;
}

namespace zd::emulator {

// Which part of the disc a raw sector belongs to.
enum class DiscArea { LeadIn, FirstPause, Program, LeadOut };

// In raw mode the recorder writes what the host sends, sub-channel included, so the disc's
// table of contents and track layout are only known from the Q data of the sectors. This reader
// takes the raw blocks in address order and checks what a disc needs to be readable: every Q CRC,
// lead-in Q data (the table of contents) only in the lead-in, absolute times that match the
// address, tracks and indexes that count up, track starts and the lead-out where the lead-in's
// table puts them, and nothing of the program area past the capacity of the disc.
class RawSubChannelReader {
public:
    // `subChannelBytes` is 16 (P-Q) or 96 (P-W, one byte per symbol).
    RawSubChannelReader(BlankDisc const& disc, int subChannelBytes);

    // Checks the sub-channel of the sector at `lba` (the address after the previous one) and
    // tells where it lies.
    std::optional<Refusal> take(int lba, std::span<std::uint8_t const> subChannel, DiscArea& area);

    bool leadOutStarted() const { return m_leadOutLba.has_value(); }
    // The tracks, their indexes and the lead-out as the program area's Q data laid them out.
    disc::ImageLayout layout() const;
    // The R-W symbols (bits 0-5) of the lead-in sectors that carried any, in address order.
    std::vector<std::uint8_t> const& leadInRw() const { return m_leadInRw; }

    // The 96-byte sub-channel of a sector in the common deinterleaved layout: 12 bytes of P, 12 of
    // Q (with the CRC inverted, as the disc carries it), then 12 bytes each of R to W.
    static std::array<std::uint8_t, 96> deinterleaved(std::span<std::uint8_t const> subChannel);

private:
    struct TocItem {
        int control { 0 };
        disc::Msf time;
    };

    std::optional<Refusal> leadInSector(int lba, disc::DecodedQ const& q);
    std::optional<Refusal> positionSector(int lba, disc::DecodedQ const& q);
    std::optional<Refusal> startIndex(int lba, disc::DecodedQ const& q);
    std::optional<Refusal> startLeadOut(int lba);
    std::optional<Refusal> checkAgainstToc(int point, int lba, char const* what) const;

    BlankDisc m_disc;
    int m_subChannelBytes { 0 };
    std::map<int, TocItem> m_toc; // by point: tracks 1-99, 0xA0, 0xA1, 0xA2
    std::vector<disc::ImageTrack> m_tracks;
    std::optional<int> m_leadOutLba;
    std::string m_catalogNumber;
    std::vector<std::uint8_t> m_leadInRw;
};

}
