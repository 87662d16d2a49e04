/*
 * Checks a raw cue sheet in one pass before the sub-channel encoder uses it. validateCueSheet
 * rejects a length that is not a whole number of entries or an unknown disc type, then hands the
 * bytes to CueSheetWalk. The walk reads each entry by its ADR: it checks position entries one at a
 * time and catalog and ISRC entries as pairs. Its fields keep what it has seen so far (catalog
 * pair, lead-in, lead-out, last track, last time) and fill the summary as it goes. The first
 * broken rule is logged and returned, and nothing after it is read.
 */
#include "disc/cuesheet/CueSheetValidator.h"

#include "disc/cuesheet/CueEntry.h"
#include "core/log/LogLine.h"
#include "core/text/Text.h"

namespace zd::disc {

namespace {

using namespace cue;

// Walks the entries once; `fail` records the first broken rule.
class CueSheetWalk {
public:
    CueSheetWalk(std::span<std::uint8_t const> bytes, core::LogSink* log)
        : m_bytes(bytes)
        , m_count(static_cast<int>(bytes.size() / kEntrySize))
        , m_log(log)
    {
    }

    Result<CueSheetSummary> run()
    {
        int i = 0;
        while (i < m_count) {
            CueEntry entry = at(i);
            switch (entry.adr()) {
            case kAdrPosition:
                if (!position(entry, i))
                    return *m_error;
                ++i;
                break;
            case kAdrCatalog:
                if (i != 0)
                    return fail("Catalog number must be first cue sheet entry.", i);
                if (i + 1 >= m_count || at(i + 1).adr() != kAdrCatalog)
                    return fail("Missing second catalog number entry.", i);
                takeCatalogNumber(entry, at(i + 1));
                m_catalogPair = true;
                i += 2;
                break;
            case kAdrIsrc:
                // ISRC pairs are checked only for their partner and are then skipped; the encoder
                // reads their track and text later.
                if (i + 1 >= m_count || at(i + 1).adr() != kAdrIsrc)
                    return fail("Missing second ISRC code entry.", i);
                i += 2;
                break;
            default:
                return fail(core::text::format("Illegal adr field at cue sheet entry: %d.", i), i);
            }
        }
        // These run only after every entry has passed, so they judge the sheet as a whole and
        // report the entry count as the position.
        if (!m_leadInSeen)
            return fail("Cue sheet contains no lead-in entry.", m_count);
        if (!m_leadOutSeen)
            return fail("Cue sheet contains no lead-out entry.", m_count);
        if (m_summary.firstTrack == 0)
            return fail("Cue sheet contains no data track.", m_count);
        return m_summary;
    }

private:
    CueEntry at(int i) const { return CueEntry::fromBytes(m_bytes.data() + static_cast<std::size_t>(i) * kEntrySize); }

    // Every failing case goes through here, so m_error holds the text that run() returns when
    // position() reports false.
    Error fail(std::string text, int entry)
    {
        if (m_log)
            m_log->log(text);
        m_error = Error::format(std::move(text), entry);
        return *m_error;
    }

    // The texts that name the entry end in its counter: "...entry: %d".
    bool failAt(std::string_view text, int entry)
    {
        fail(std::string(text) + std::to_string(entry), entry);
        return false;
    }

    bool position(CueEntry const& entry, int i)
    {
        if (!entry.time().isValid())
            return failAt("Illegal time field value at cue sheet entry: ", i);
        // Index marks run to 99; the Q sub-channel has two BCD digits for them.
        if (!isIndexNumber(entry.index))
            return failAt("Illegal index at cue sheet entry: ", i);
        int track = entry.track;
        if (track == kLeadInTrack) {
            // The lead-in must be the first position entry: entry 0, or entry 2 when a catalog
            // pair fills entries 0 and 1. It returns before the time check, so its time does not
            // start the increasing sequence.
            if (i != (m_catalogPair ? 2 : 0))
                return failAt("Illegal track number at cue sheet entry: ", i);
            m_leadInSeen = true;
            m_summary.leadInEntry = i;
            return true;
        }
        if (track == kLeadOutTrack) {
            if (i != m_count - 1)
                return failAt("Illegal track number at cue sheet entry: ", i);
        } else if (!isTrackNumber(track)) {
            return failAt("Illegal track number at cue sheet entry: ", i);
        } else if (m_summary.firstTrack == 0) {
            m_summary.firstTrack = track;
            m_summary.firstTrackControl = entry.control();
        } else if (track != m_summary.lastTrack && track != m_summary.lastTrack + 1) {
            return failAt("Wrong track number sequence at cue sheet entry: ", i);
        }
        // m_previousTime starts at -1, so a first track at 0 frames passes; equal times fail, so
        // no two entries share a sector.
        if (entry.time().frames() <= m_previousTime)
            return failAt("Time field does not increase at cue sheet entry: ", i);
        m_previousTime = entry.time().frames();
        if (track == kLeadOutTrack) {
            m_leadOutSeen = true;
            m_summary.leadOutTime = entry.time();
            m_summary.leadOutControl = entry.control();
        } else {
            m_summary.lastTrack = track;
            m_summary.lastTrackControl = entry.control();
        }
        return true;
    }

    void takeCatalogNumber(CueEntry const& first, CueEntry const& second)
    {
        // Seven bytes of the first entry and six of the second are taken as they are; nothing here
        // checks that they are digits.
        std::uint8_t const digits[13] = { first.track, first.index, first.dataForm, first.scms, first.minute, first.second,
            first.frame, second.track, second.index, second.dataForm, second.scms, second.minute, second.second };
        m_summary.catalogNumber.assign(std::begin(digits), std::end(digits));
    }

    std::span<std::uint8_t const> m_bytes;
    int m_count { 0 };
    core::LogSink* m_log { nullptr };
    CueSheetSummary m_summary;
    std::optional<Error> m_error;
    bool m_catalogPair { false };
    bool m_leadInSeen { false };
    bool m_leadOutSeen { false };
    int m_previousTime { -1 };
};

}

Result<CueSheetSummary> validateCueSheet(std::span<std::uint8_t const> bytes, int discType, core::LogSink* log)
{
    auto reject = [&](std::string text) -> Result<CueSheetSummary> {
        if (log)
            log->log(text);
        return Error::format(std::move(text), 0);
    };
    if (bytes.size() % kEntrySize != 0)
        return reject("Illegal cue sheet length.");
    if (discType != disctype::kCdDaOrRom && discType != disctype::kCdI && discType != disctype::kCdRomXa)
        return reject("Illegal disc type.");
    return CueSheetWalk(bytes, log).run();
}

}
