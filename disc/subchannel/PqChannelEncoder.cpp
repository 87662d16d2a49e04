/*
 * Produces the P and Q sub-channel of each sector in address order. setCueSheet validates the
 * sheet, copies its entries, builds the lead-in table and positions the encoder. nextSubChannel
 * must then be called with consecutive addresses: it moves to the next cue entry when the address
 * reaches it and takes either the lead-in table or a program-area sector. Three reused SubChannel
 * objects carry modes 1, 2 and 3, so the next call overwrites what a call returned. encodeBlocks
 * drives nextSubChannel and interleaves its output with the audio.
 */
#include "disc/subchannel/PqChannelEncoder.h"

#include "core/text/Text.h"

#include <climits>
#include <cstring>

namespace zd::disc {

namespace {

using namespace cue;

constexpr int kPointFirstTrack = 0xA0;
constexpr int kPointLastTrack = 0xA1;
constexpr int kPointLeadOut = 0xA2;

// The 2 Hz pattern of the lead-out's P flag: 19 sectors set, 19 clear.
constexpr int kLeadOutPPeriod = 38;

int addressOf(CueEntry const& entry)
{
    return entry.time().frames() - Msf::kLbaOffset;
}

bool isPosition(CueEntry const& entry)
{
    return entry.adr() == kAdrPosition;
}

}

PqChannelEncoder::PqChannelEncoder(core::LogSink* log)
    : m_log(log)
{
}

PqChannelEncoder::~PqChannelEncoder() = default;

Status PqChannelEncoder::setCueSheet(SubChannel const& prototype, int discType, std::span<std::uint8_t const> cueSheet, Msf leadInStart)
{
    // Cleared first, so a rejected sheet leaves the encoder refusing every call, even if an
    // earlier sheet was accepted.
    m_ready = false;
    auto summary = validateCueSheet(cueSheet, discType, m_log);
    if (!summary.ok())
        return summary.error();
    m_summary = std::move(summary.value());
    // Disc type codes 0x10 and 0x20 become 10 and 20, and the other accepted type becomes 0; the
    // value appears as A0's P-second.
    m_discType = discType == disctype::kCdI ? 10 : discType == disctype::kCdRomXa ? 20 : 0;

    m_cue.clear();
    for (std::size_t offset = 0; offset < cueSheet.size(); offset += kEntrySize)
        m_cue.push_back(CueEntry::fromBytes(cueSheet.data() + offset));
    // This trailing zero entry is what nextPositionEntry returns when no position entry follows.
    m_cue.push_back({});

    m_mode2 = prototype.createOfKind(QMode::Catalog);
    m_mode3 = prototype.createOfKind(QMode::Isrc);
    m_mode1 = prototype.createOfKind(QMode::Position);
    if (!m_summary.catalogNumber.empty())
        m_mode2->setCatalogNumber(m_summary.catalogNumber);
    // Must follow the copy into m_cue, which the table is read from.
    buildLeadInTable(prototype);

    m_firstAddress = leadInStart.frames() - kLeadInLbaOffset;
    m_address = m_firstAddress;
    m_relative = 0;
    m_entry = m_summary.leadInEntry;
    m_nextEntry = nextPositionEntry(m_entry);
    m_nextEntryAddress = addressOf(m_cue[m_nextEntry]);
    m_nextIndexOneAddress = nextIndexOneAddress(m_entry, kLeadInTrack);
    m_leadOutAddress = m_summary.leadOutTime.frames() - Msf::kLbaOffset;
    m_hasIsrc = false;
    m_mode2Pending = false;
    m_mode3Pending = false;
    m_tablePosition = 0;
    m_tableRepeat = 0;
    m_ready = true;
    return {};
}

void PqChannelEncoder::buildLeadInTable(SubChannel const& prototype)
{
    m_leadInTable.clear();
    auto item = [&](int control, int point, Msf pTime) {
        auto channel = prototype.createOfKind(QMode::Position);
        channel->setControl(control);
        channel->setTrack(0);
        channel->setPoint(point);
        channel->setPTime(pTime);
        m_leadInTable.push_back(std::move(channel));
    };
    // One item for each track's index 1, then A0, A1 and A2: three tracks give six items, each
    // shown kLeadInRepeats = 3 times, so the table repeats every 18 lead-in sectors.
    for (CueEntry const& entry : m_cue)
        if (isPosition(entry) && isTrackNumber(entry.track) && entry.index == 1)
            item(entry.control(), entry.track, entry.time());
    item(m_summary.firstTrackControl, kPointFirstTrack, { m_summary.firstTrack, m_discType, 0 });
    item(m_summary.lastTrackControl, kPointLastTrack, { m_summary.lastTrack, 0, 0 });
    item(m_summary.leadOutControl, kPointLeadOut, m_summary.leadOutTime);
}

// The next position entry after `from`; the validator guarantees one up to the lead-out.
int PqChannelEncoder::nextPositionEntry(int from) const
{
    for (int i = from + 1; i < static_cast<int>(m_cue.size()); ++i)
        if (isPosition(m_cue[i]))
            return i;
    return static_cast<int>(m_cue.size()) - 1;
}

// Where the pause that `entry` starts ends: the next position entry of another track or of an
// index of 1 or more (its index 1 in a well-formed sheet).
int PqChannelEncoder::pauseEndFrames(int entry) const
{
    int track = m_cue[entry].track;
    for (int i = entry + 1; i < static_cast<int>(m_cue.size()); ++i) {
        CueEntry const& next = m_cue[i];
        if (isPosition(next) && (next.track != track || next.index >= 1))
            return next.time().frames();
    }
    return m_summary.leadOutTime.frames();
}

// The address of the next index 1 of a track other than `track`, or of the lead-out.
int PqChannelEncoder::nextIndexOneAddress(int from, int track) const
{
    for (int i = from + 1; i < static_cast<int>(m_cue.size()); ++i) {
        CueEntry const& next = m_cue[i];
        if (isPosition(next) && ((next.track != track && next.index == 1) || next.track == kLeadOutTrack))
            return addressOf(next);
    }
    return m_summary.leadOutTime.frames() - Msf::kLbaOffset;
}

void PqChannelEncoder::lookUpIsrc(int track)
{
    m_hasIsrc = false;
    for (std::size_t i = 0; i + 1 < m_cue.size(); ++i) {
        CueEntry const& first = m_cue[i];
        if (first.adr() != kAdrIsrc)
            continue;
        CueEntry const& second = m_cue[i + 1];
        if (first.track == track) {
            char const isrc[12] = { static_cast<char>(first.index), static_cast<char>(first.dataForm), static_cast<char>(first.scms),
                static_cast<char>(first.minute), static_cast<char>(first.second), static_cast<char>(first.frame),
                static_cast<char>(second.index), static_cast<char>(second.dataForm), static_cast<char>(second.scms),
                static_cast<char>(second.minute), static_cast<char>(second.second), static_cast<char>(second.frame) };
            m_mode3->setIsrc(std::string_view(isrc, sizeof isrc));
            m_hasIsrc = true;
            return;
        }
        ++i; // the second entry of the pair
    }
}

void PqChannelEncoder::advanceEntry()
{
    int previousTrack = m_cue[m_entry].track;
    m_entry = m_nextEntry;
    CueEntry const& entry = m_cue[m_entry];
    // Only a change of track resets the relative time and the ISRC; an index change within a track
    // keeps counting. For an index 0 at 750 frames whose pause ends at 900, relative time starts
    // at -150 and reaches 0 at index 1.
    if (entry.track != previousTrack) {
        lookUpIsrc(entry.track);
        m_mode3Pending = false;
        // In a pause the relative time counts down to 0 at the end of the pause.
        m_relative = entry.index >= 1 ? 0 : entry.time().frames() - pauseEndFrames(m_entry);
    }
    m_mode1->setControl(entry.control());
    m_mode1->setTrack(entry.track);
    m_mode1->setIndex(entry.index);
    m_mode2->setControl(entry.control());
    m_mode3->setControl(entry.control());
    if (entry.track == kLeadOutTrack) {
        // The lead-out is the last entry, so no address reaches this value and the encoder stays
        // in the lead-out.
        m_nextEntryAddress = INT_MAX;
    } else {
        m_nextEntry = nextPositionEntry(m_entry);
        m_nextEntryAddress = addressOf(m_cue[m_nextEntry]);
        // Only an index 1 entry moves the P flag's lookahead target, so during a track's later
        // indexes the target stays on the next track's index 1.
        if (entry.index == 1)
            m_nextIndexOneAddress = nextIndexOneAddress(m_entry, entry.track);
    }
    m_startsEntry = true;
}

SubChannel* PqChannelEncoder::leadInSector()
{
    SubChannel* item = m_leadInTable[m_tablePosition].get();
    item->setRelativeTime(Msf::fromFrames(m_relative));
    // Relative time counts up from 0 at the first lead-in sector while the table rotates; each
    // item is held for kLeadInRepeats sectors, and after A2 the table wraps to its first item.
    if (++m_tableRepeat == kLeadInRepeats) {
        m_tableRepeat = 0;
        m_tablePosition = (m_tablePosition + 1) % m_leadInTable.size();
    }
    return item;
}

bool PqChannelEncoder::pFlag() const
{
    // Set in pauses and in the two seconds before the next track's index 1.
    if (m_relative <= 0)
        return true;
    // Covers the addresses from kLbaOffset before the next index 1 up to and including it.
    if (m_address >= m_nextIndexOneAddress - Msf::kLbaOffset && m_address <= m_nextIndexOneAddress)
        return true;
    // The lead-out keeps it set for two seconds, then alternates at 2 Hz.
    if (m_address >= m_leadOutAddress)
        return m_relative < Msf::kLbaOffset || (m_relative - Msf::kLbaOffset) % kLeadOutPPeriod < kLeadOutPPeriod / 2;
    return false;
}

SubChannel* PqChannelEncoder::programSector()
{
    // The C++ remainder keeps the sign, so a negative lead-in address gives a negative phase:
    // address -130 gives -40, which is why 50 - kModeInterval also counts as the ISRC slot. Both
    // checks stay false unless a catalog number or an ISRC exists.
    int phase = m_address % kModeInterval;
    bool mode2Due = !m_summary.catalogNumber.empty() && (phase == 0 || m_mode2Pending);
    bool mode3Due = m_hasIsrc && (phase == 50 || phase == 50 - kModeInterval || m_mode3Pending);
    Msf absolute = Msf::fromFrames(m_address + Msf::kLbaOffset);

    SubChannel* chosen = m_mode1.get();
    if (m_startsEntry) {
        // The first sector of an entry always shows its position; the others wait one sector.
        m_mode2Pending = mode2Due;
        m_mode3Pending = mode3Due;
    } else if (mode3Due) {
        chosen = m_mode3.get();
        m_mode3Pending = false;
        m_mode2Pending = mode2Due;
    } else if (mode2Due) {
        chosen = m_mode2.get();
        m_mode2Pending = false;
    }

    if (chosen == m_mode1.get()) {
        // Mode 1 shows the size of the relative time, so a pause's count-down value of -150 is
        // written as 00:02:00 and falls toward 0.
        chosen->setRelativeTime(Msf::fromFrames(m_relative < 0 ? -m_relative : m_relative));
        chosen->setAbsoluteTime(absolute);
    } else {
        // Besides their catalog number or ISRC, modes 2 and 3 carry only the absolute frame
        // number.
        chosen->setAbsoluteFrame(absolute.frame);
    }
    chosen->setP(pFlag());
    return chosen;
}

SubChannel const* PqChannelEncoder::nextSubChannel(int address)
{
    if (!m_ready || address != m_address)
        return nullptr;
    // Reset on every call, so only the sector where advanceEntry ran is marked as the start of an
    // entry.
    m_startsEntry = false;
    if (m_address == m_nextEntryAddress)
        advanceEntry();
    SubChannel* chosen = m_cue[m_entry].track == kLeadInTrack ? leadInSector() : programSector();
    ++m_relative;
    ++m_address;
    // Computed last, once all Q fields of this sector are set.
    chosen->computeCrc();
    return chosen;
}

Status PqChannelEncoder::encodeBlocks(int firstAddress, std::span<std::uint8_t const> audio, int sectors, std::span<std::uint8_t> output)
{
    if (!m_ready)
        return Error::invalid("No cue sheet has been set for the sub-channel encoder.");
    auto count = static_cast<std::size_t>(sectors < 0 ? 0 : sectors);
    auto block = static_cast<std::size_t>(blockSize());
    // A negative count is refused here, even though count was clamped to 0.
    if (sectors < 0 || audio.size() < count * kSectorBytes || output.size() < count * block)
        return Error::invalid(core::text::format("Buffers too small for %d raw blocks.", sectors));
    for (std::size_t i = 0; i < count; ++i) {
        int address = firstAddress + static_cast<int>(i);
        SubChannel const* channel = nextSubChannel(address);
        // A refusal part-way through leaves the earlier sectors written and the encoder advanced
        // past them.
        if (!channel)
            return Error::invalid(core::text::format("Sub-channel asked for address %d, the next one is %d.", address, m_address));
        std::uint8_t* out = output.data() + i * block;
        std::memcpy(out, audio.data() + i * kSectorBytes, kSectorBytes);
        std::memcpy(out + kSectorBytes, channel->data(), static_cast<std::size_t>(channel->dataLength()));
    }
    return {};
}

}
