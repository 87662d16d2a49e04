#pragma once

#include "core/base/Error.h"
#include "disc/CdLimits.h"
#include "disc/Msf.h"
#include "disc/cuesheet/CueEntry.h"
#include "disc/cuesheet/CueSheetValidator.h"
#include "disc/subchannel/SubChannel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zd::core {
class LogSink;
}

namespace zd::disc {

// Derives every sector's P flag and Q data from a raw-mode cue sheet, address by address from the
// first lead-in sector through the program area into the lead-out: the lead-in's table of
// contents, mode 1 positions, and the catalog number (mode 2) and ISRC (mode 3) once in every 90
// sectors, as the Red Book lays out the Q sub-channel.
class PqChannelEncoder {
public:
    // Each table of contents item of the lead-in is repeated in this many consecutive sectors.
    static constexpr int kLeadInRepeats = 3;
    // A catalog number and an ISRC are each carried once in this many sectors.
    static constexpr int kModeInterval = 90;

    // `log` receives the cue sheet's diagnostic texts; it may be null.
    explicit PqChannelEncoder(core::LogSink* log = nullptr);
    ~PqChannelEncoder();
    PqChannelEncoder(PqChannelEncoder const&) = delete;
    PqChannelEncoder& operator=(PqChannelEncoder const&) = delete;

    // Validates `cueSheet` for `discType`, builds the lead-in table in the format of `prototype`
    // and positions the encoder at the first lead-in sector, `leadInStart` - kLeadInLbaOffset.
    // Fails with the validator's text; the encoder then yields nothing until a sheet is accepted.
    Status setCueSheet(SubChannel const& prototype, int discType, std::span<std::uint8_t const> cueSheet, Msf leadInStart);

    // The sub-channel of `address`, which must be the address after the previous call's (the
    // first lead-in sector at first); null otherwise or before a cue sheet is set. The object is
    // reused: it stays valid until the next call.
    SubChannel const* nextSubChannel(int address);

    // For each of `sectors` sectors from `firstAddress`: its 2352 audio bytes followed by its
    // sub-channel, into `output` (sectors x blockSize() bytes).
    Status encodeBlocks(int firstAddress, std::span<std::uint8_t const> audio, int sectors, std::span<std::uint8_t> output);

    int blockSize() const { return kSectorBytes + subChannelLength(); }
    int subChannelLength() const { return m_mode1 ? m_mode1->dataLength() : 0; }
    int firstLeadInAddress() const { return m_firstAddress; }
    // The address the next call expects.
    int nextAddress() const { return m_address; }

private:
    void advanceEntry();
    SubChannel* leadInSector();
    SubChannel* programSector();
    bool pFlag() const;
    int nextPositionEntry(int from) const;
    int pauseEndFrames(int entry) const;
    int nextIndexOneAddress(int from, int track) const;
    void lookUpIsrc(int track);
    void buildLeadInTable(SubChannel const& prototype);

    core::LogSink* m_log { nullptr };
    std::vector<CueEntry> m_cue; // the sheet and one zero entry after it
    CueSheetSummary m_summary;
    int m_discType { 0 };        // 0, 10 or 20: the value A0's P-second shows
    std::vector<std::unique_ptr<SubChannel>> m_leadInTable;
    std::unique_ptr<SubChannel> m_mode1;
    std::unique_ptr<SubChannel> m_mode2;
    std::unique_ptr<SubChannel> m_mode3;

    bool m_ready { false };
    int m_firstAddress { 0 };
    int m_address { 0 };
    int m_relative { 0 };          // relative time in frames; negative in a pause before index 1
    int m_entry { 0 };             // the cue entry the current sector belongs to
    int m_nextEntry { -1 };
    int m_nextEntryAddress { 0 };
    int m_nextIndexOneAddress { 0 };
    int m_leadOutAddress { 0 };
    bool m_hasIsrc { false };
    bool m_mode2Pending { false };
    bool m_mode3Pending { false };
    bool m_startsEntry { false };
    std::size_t m_tablePosition { 0 };
    int m_tableRepeat { 0 };
};

}
