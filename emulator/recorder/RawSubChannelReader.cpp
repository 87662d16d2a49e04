/*
 * Checks the raw sub-channel of sectors that arrive in address order and rebuilds the disc layout
 * from their Q data. take decodes Q and places the sector in the lead-in, first pause, program
 * area or lead-out. In the lead-in, Q with ADR 1 goes to leadInSector, which fills the table of
 * contents. After the lead-in it goes to positionSector, which checks the absolute time and passes
 * a change of track or index to startIndex, or the first lead-out sector to startLeadOut. Track
 * starts and the lead-out are compared by checkAgainstToc with the table filled during the
 * lead-in. Catalog number, ISRCs and the lead-in's R-W symbols are gathered alongside, and layout
 * exports the result.
 */
#include "emulator/recorder/RawSubChannelReader.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "disc/subchannel/QDecoder.h"

#include <algorithm>

namespace zd::emulator {

namespace {

// These are the table points for the first track, the last track and the lead-out start; points
// that are track numbers give the start of each track.
constexpr int kPointFirstTrack = 0xA0;
constexpr int kPointLastTrack = 0xA1;
constexpr int kPointLeadOut = 0xA2;
// The first track's pause begins at 00:00:00, LBA -150; before it lies the lead-in.
constexpr int kFirstPauseLba = -disc::Msf::kLbaOffset;
// Red Book: a lead-out of 90 seconds at most is needed; nothing is written beyond it.
constexpr int kLongestLeadOut = 90 * disc::Msf::kFramesPerSecond;
// In the deinterleaved layout, each of the eight channels P to W takes 12 bytes.
constexpr std::size_t kChannelBytes = 12;

std::string timeText(disc::Msf time) { return core::text::format("%02d:%02d:%02d", time.minute, time.second, time.frame); }

}

RawSubChannelReader::RawSubChannelReader(BlankDisc const& disc, int subChannelBytes)
    : m_disc(disc)
    , m_subChannelBytes(subChannelBytes)
{
}

std::optional<Refusal> RawSubChannelReader::take(int lba, std::span<std::uint8_t const> subChannel, DiscArea& area)
{
    auto q = disc::decodeQ(subChannel);
    // A sub-channel that decodeQ cannot use is refused as an illegal mode for the track rather
    // than as a bad field.
    if (!q)
        return refuse::illegalModeForTrack(core::text::format("%zu bytes of sub-channel", subChannel.size()));
    if (!q->crcValid)
        return refuse::invalidFieldInParameters(core::text::format("the Q CRC of the sector at LBA %d does not check", lba));

    // Sectors before the first pause are lead-in. With 96-byte sub-channel, a sector that has any
    // nonzero R-W bit (bits 0-5) adds all its symbols, masked to 6 bits, to m_leadInRw.
    if (lba < kFirstPauseLba) {
        area = DiscArea::LeadIn;
        if (m_subChannelBytes == 96) {
            bool any = std::any_of(subChannel.begin(), subChannel.end(), [](std::uint8_t b) { return (b & 0x3F) != 0; });
            if (any) {
                for (std::uint8_t symbol : subChannel)
                    m_leadInRw.push_back(symbol & 0x3F);
            }
        }
        // Only lead-in Q with ADR 1 carries table entries; other ADR values are accepted and
        // ignored.
        return q->adr == 1 ? leadInSector(lba, *q) : std::nullopt;
    }
    // Once the lead-out has started, every later sector is lead-out. With the lead-out at LBA L,
    // the sector at L + kLongestLeadOut and any beyond it are refused.
    if (m_leadOutLba) {
        area = DiscArea::LeadOut;
        if (lba >= *m_leadOutLba + kLongestLeadOut)
            return refuse::outOfRange(core::text::format("LBA %d lies past the end of the lead-out", lba));
        if (q->adr == 1 && q->track != disc::kLeadOutTrack)
            return refuse::invalidFieldInParameters(core::text::format("track %d at LBA %d inside the lead-out", q->track, lba));
    } else {
        // Before the lead-out, negative addresses belong to the first track's pause.
        area = lba < 0 ? DiscArea::FirstPause : DiscArea::Program;
    }
    // Only the first catalog number (ADR 2) is kept. An ISRC (ADR 3) goes to the current track
    // only if that track has none yet, so ISRCs arriving before any track are dropped.
    if (q->adr == 2 && m_catalogNumber.empty())
        m_catalogNumber = q->catalogNumber;
    if (q->adr == 3 && !m_tracks.empty() && m_tracks.back().isrc.empty())
        m_tracks.back().isrc = q->isrc;
    if (q->adr != 1)
        return std::nullopt;
    if (auto refusal = positionSector(lba, *q))
        return refusal;
    // The first lead-out sector came in as program area; startLeadOut has just set m_leadOutLba,
    // so it is relabelled.
    if (m_leadOutLba && lba == *m_leadOutLba)
        area = DiscArea::LeadOut;
    return std::nullopt;
}

std::optional<Refusal> RawSubChannelReader::leadInSector(int lba, disc::DecodedQ const& q)
{
    if (q.track != 0)
        return refuse::invalidFieldInParameters(core::text::format("the lead-in sector at LBA %d carries track %d", lba, q.track));
    // In the lead-in, the index field of Q holds the table point.
    int point = q.index;
    bool known = disc::isTrackNumber(point) || point == kPointFirstTrack || point == kPointLastTrack || point == kPointLeadOut;
    // Points outside the known set are ignored rather than refused.
    if (!known)
        return std::nullopt;
    TocItem item { q.control, q.absolute };
    // A point repeats across the lead-in. The first value stands, and a later one that differs in
    // control or time is refused.
    auto [found, added] = m_toc.emplace(point, item);
    if (!added && (found->second.control != item.control || !(found->second.time == item.time)))
        return refuse::invalidFieldInParameters(core::text::format("the lead-in's table gives point %02X two values (LBA %d)", point, lba));
    return std::nullopt;
}

std::optional<Refusal> RawSubChannelReader::positionSector(int lba, disc::DecodedQ const& q)
{
    if (q.track == 0)
        return refuse::invalidFieldInParameters(core::text::format("lead-in Q data at LBA %d, after the lead-in", lba));
    // The absolute time must equal the address converted to MSF; e.g. LBA -150 must read 00:00:00,
    // where the first pause begins.
    disc::Msf expected = disc::Msf::fromLba(lba);
    if (!(q.absolute == expected))
        return refuse::invalidFieldInParameters(
            core::text::format("the Q time of LBA %d is %s, not %s", lba, timeText(q.absolute).c_str(), timeText(expected).c_str()));
    // Only the first sector with the lead-out track number starts the lead-out; later ones pass.
    if (q.track == disc::kLeadOutTrack)
        return m_leadOutLba ? std::nullopt : startLeadOut(lba);
    // A track sector at or past capacityFrames is refused, while startLeadOut still lets the
    // lead-out begin exactly at capacityFrames.
    if (lba >= m_disc.capacityFrames)
        return refuse::outOfRange(core::text::format("LBA %d lies past the last possible lead-out, LBA %d", lba, m_disc.capacityFrames));
    if (!disc::isTrackNumber(q.track) || !disc::isIndexNumber(q.index))
        return refuse::invalidFieldInParameters(core::text::format("track %d index %d at LBA %d", q.track, q.index, lba));
    // A new track or index number starts a new index; a repeat of the current pair is an ordinary
    // sector.
    if (m_tracks.empty() || m_tracks.back().number != q.track || m_tracks.back().indexes.back().number != q.index)
        return startIndex(lba, q);
    return std::nullopt;
}

std::optional<Refusal> RawSubChannelReader::startIndex(int lba, disc::DecodedQ const& q)
{
    if (m_tracks.empty()) {
        // The very first index must be index 0 at the start of the first pause.
        if (lba != kFirstPauseLba || q.index != 0)
            return refuse::invalidFieldInParameters(core::text::format("the first track does not start with its pause at LBA -150 (LBA %d)", lba));
    } else if (q.track == m_tracks.back().number) {
        // Within a track, indexes count up by one: 0, 1, 2 and so on.
        if (q.index != m_tracks.back().indexes.back().number + 1)
            return refuse::invalidFieldInParameters(core::text::format("index %d of track %d follows index %d (LBA %d)", q.index, q.track,
                m_tracks.back().indexes.back().number, lba));
    } else if (q.track != m_tracks.back().number + 1 || q.index > 1) {
        return refuse::invalidFieldInParameters(core::text::format("track %d index %d follows track %d (LBA %d)", q.track, q.index,
            m_tracks.back().number, lba));
    } else if (m_tracks.back().indexes.back().number == 0) {
        return refuse::invalidFieldInParameters(core::text::format("track %d ends without index 1 (LBA %d)", m_tracks.back().number, lba));
    }
    // Index 1 of every track must lie at LBA 0 or later, and its address must match the table's
    // entry for that track.
    if (q.index == 1 && lba < 0)
        return refuse::invalidFieldInParameters(core::text::format("track %d starts inside the first two seconds (LBA %d)", q.track, lba));
    if (q.index == 1) {
        if (auto refusal = checkAgainstToc(q.track, lba, "track"))
            return refusal;
    }
    // A new track takes the control bits of its first Q sector; its indexes are kept in address
    // order.
    if (m_tracks.empty() || m_tracks.back().number != q.track)
        m_tracks.push_back({ q.track, q.control, {}, {} });
    m_tracks.back().indexes.push_back({ q.index, lba });
    return std::nullopt;
}

std::optional<Refusal> RawSubChannelReader::startLeadOut(int lba)
{
    // The lead-out needs at least one track that reached index 1, and a positive address.
    if (m_tracks.empty() || m_tracks.back().indexes.back().number == 0 || lba <= 0)
        return refuse::invalidFieldInParameters(core::text::format("the lead-out at LBA %d comes before any track", lba));
    // The lead-out may start at capacityFrames itself but not past it.
    if (lba > m_disc.capacityFrames)
        return refuse::outOfRange(core::text::format("the lead-out at LBA %d lies past the last possible lead-out, LBA %d", lba, m_disc.capacityFrames));
    if (auto refusal = checkAgainstToc(kPointLeadOut, lba, "lead-out"))
        return refusal;
    auto first = m_toc.find(kPointFirstTrack);
    auto last = m_toc.find(kPointLastTrack);
    // Entries A0 and A1 carry the first and last track numbers in the minute field of their time,
    // and these must match the tracks actually seen; e.g. minutes 1 and 12 for tracks 1 to 12.
    if (first == m_toc.end() || last == m_toc.end() || first->second.time.minute != m_tracks.front().number
        || last->second.time.minute != m_tracks.back().number)
        return refuse::invalidFieldInParameters(core::text::format("the lead-in's table does not name tracks %d to %d as first and last",
            m_tracks.front().number, m_tracks.back().number));
    // The address is set only after every check passes, so a refused lead-out sector leaves the
    // reader in the program area.
    m_leadOutLba = lba;
    return std::nullopt;
}

std::optional<Refusal> RawSubChannelReader::checkAgainstToc(int point, int lba, char const* what) const
{
    auto item = m_toc.find(point);
    disc::Msf time = disc::Msf::fromLba(lba);
    if (item == m_toc.end())
        return refuse::invalidFieldInParameters(core::text::format("the %s at LBA %d is not in the lead-in's table", what, lba));
    if (!(item->second.time == time))
        return refuse::invalidFieldInParameters(core::text::format("the %s starts at %s but the lead-in's table says %s", what,
            timeText(time).c_str(), timeText(item->second.time).c_str()));
    return std::nullopt;
}

disc::ImageLayout RawSubChannelReader::layout() const
{
    disc::ImageLayout layout;
    layout.tracks = m_tracks;
    // Before the lead-out has started, the exported lead-out address is 0.
    layout.leadOutLba = m_leadOutLba.value_or(0);
    layout.catalogNumber = m_catalogNumber;
    return layout;
}

std::array<std::uint8_t, 96> RawSubChannelReader::deinterleaved(std::span<std::uint8_t const> subChannel)
{
    std::array<std::uint8_t, 96> out {};
    // A 16-byte P-Q block has no R-W. All 12 P bytes are set or cleared from bit 7 of its last
    // byte, Q comes from redBookQ, and R to W stay zero.
    if (subChannel.size() == 16) {
        std::fill_n(out.begin(), kChannelBytes, (subChannel[15] & 0x80) ? 0xFF : 0x00);
        auto q = disc::redBookQ(subChannel);
        std::copy(q.begin(), q.end(), out.begin() + kChannelBytes);
        return out;
    }
    // Otherwise each byte is one symbol, with P in bit 7 down to W in bit 0. Bit 7-c of symbol s
    // goes to byte s/8 of channel c, at bit 7 - s%8; e.g. symbol 9 with its Q bit (bit 6) set sets
    // bit 6 of out[13]. Bytes missing from a short input leave zeros.
    for (std::size_t symbol = 0; symbol < 96 && symbol < subChannel.size(); ++symbol) {
        std::uint8_t bits = subChannel[symbol];
        auto mask = static_cast<std::uint8_t>(0x80 >> (symbol % 8));
        for (std::size_t channel = 0; channel < 8; ++channel) {
            if (bits & (0x80 >> channel))
                out[channel * kChannelBytes + symbol / 8] |= mask;
        }
    }
    return out;
}

}
