/*
 * Turns a session-at-once cue sheet from SEND CUE SHEET into a SessionPlan for a blank disc.
 * readSessionCueSheet checks the byte length first, then runs the shared MMC validator, which also
 * supplies the catalog number. Only after both pass does CueSheetReader walk the 8-byte entries in
 * order. Position entries build the track and index layout as they come, and ISRC pairs are held
 * until finish() can attach them to tracks. finish() then checks the whole sheet and derives the
 * generated runs and the program start.
 */
#include "emulator/recorder/SessionCueSheet.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "disc/cuesheet/CueEntry.h"
#include "disc/cuesheet/CueSheetValidator.h"
#include "disc/plan/DiscPlan.h"

#include <algorithm>
#include <map>

namespace zd::emulator {

namespace {

using namespace disc::cue;

// One index start in sheet order, and whether its entry asked the recorder to generate the data
// (data form 1).
struct Start {
    int lba;
    bool generated;
};

// Each entry of the pair gives six fields in order: index, data form, SCMS and the three time
// bytes. Together they make the 12 ISRC characters.
std::string isrcOf(disc::CueEntry const& first, disc::CueEntry const& second)
{
    std::uint8_t const characters[12] = { first.index, first.dataForm, first.scms, first.minute, first.second, first.frame,
        second.index, second.dataForm, second.scms, second.minute, second.second, second.frame };
    return std::string(std::begin(characters), std::end(characters));
}

class CueSheetReader {
public:
    CueSheetReader(std::span<std::uint8_t const> bytes, BlankDisc const& disc, SessionPlan& plan)
        : m_disc(disc)
        , m_plan(plan)
    {
        // Splits the bytes into whole entries. readSessionCueSheet has already refused any length
        // that is not a multiple of kEntrySize, so no bytes are left over.
        for (std::size_t at = 0; at + kEntrySize <= bytes.size(); at += kEntrySize)
            m_entries.push_back(disc::CueEntry::fromBytes(bytes.data() + at));
    }

    std::optional<Refusal> run()
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            disc::CueEntry const& entry = m_entries[i];
            std::optional<Refusal> refusal;
            // ISRC and catalog entries come in pairs, so the second one is consumed here as well.
            // The catalog number has already been taken from the validator's summary.
            if (entry.adr() == kAdrIsrc) {
                refusal = isrc(entry, m_entries[i + 1], static_cast<int>(i));
                ++i;
            } else if (entry.adr() == kAdrCatalog) {
                ++i;
            } else {
                refusal = position(entry, static_cast<int>(i));
            }
            if (refusal)
                return refusal;
        }
        return finish();
    }

private:
    std::optional<Refusal> isrc(disc::CueEntry const& first, disc::CueEntry const& second, int i)
    {
        std::string code = isrcOf(first, second);
        if (first.track != second.track || !disc::isValidIsrc(code))
            return refuse::invalidFieldInParameters(core::text::format("the ISRC pair at cue sheet entry %d is not an ISRC", i));
        // A later pair for the same track replaces an earlier one. Tracks are matched only in
        // finish(), once all tracks are known.
        m_isrcs[first.track] = code;
        return std::nullopt;
    }

    std::optional<Refusal> position(disc::CueEntry const& entry, int i)
    {
        int lba = entry.time().lba();
        if (entry.track == kLeadInTrack) {
            if (entry.dataForm != kDataFormGenerated && entry.dataForm != kDataFormLeadInWithRw)
                return refuse::invalidFieldInParameters(core::text::format("lead-in data form %02X at cue sheet entry %d", entry.dataForm, i));
            m_plan.leadInFromHost = entry.dataForm == kDataFormLeadInWithRw;
            return std::nullopt;
        }
        if (entry.track == disc::kLeadOutTrack) {
            if (entry.dataForm != kDataFormGenerated)
                return refuse::invalidFieldInParameters(core::text::format("lead-out data form %02X at cue sheet entry %d", entry.dataForm, i));
            m_plan.layout.leadOutLba = lba;
            return std::nullopt;
        }
        if (entry.control() & kControlData)
            return refuse::invalidFieldInParameters(core::text::format("cue sheet entry %d is a data track; this recorder writes audio discs", i));
        if (entry.dataForm != kDataFormAudio && entry.dataForm != kDataFormGenerated)
            return refuse::invalidFieldInParameters(core::text::format("data form %02X at cue sheet entry %d is not audio", entry.dataForm, i));

        auto& tracks = m_plan.layout.tracks;
        if (tracks.empty() || tracks.back().number != entry.track) {
            if (entry.index > 1)
                return refuse::invalidFieldInParameters(core::text::format("track %d starts with index %d", entry.track, entry.index));
            // 00:00:00 is LBA -kPregapFrames, so the first entry of the program area must be track
            // 1's index 0 at that address.
            if (tracks.empty() && (entry.index != 0 || lba != -disc::kPregapFrames))
                return refuse::invalidFieldInParameters("the first track does not start with its pause at 00:00:00");
            // A new track number closes the previous track, which must have had an index 1 by
            // then.
            if (!tracks.empty() && !hasIndexOne(tracks.back()))
                return refuse::invalidFieldInParameters(core::text::format("track %d has no index 1", tracks.back().number));
            tracks.push_back({ entry.track, entry.control(), {}, {} });
        } else if (entry.index != tracks.back().indexes.back().number + 1) {
            return refuse::invalidFieldInParameters(core::text::format("index %d of track %d does not follow index %d", entry.index,
                entry.track, tracks.back().indexes.back().number));
        } else if (entry.control() != tracks.back().control) {
            return refuse::invalidFieldInParameters(core::text::format("the control bits change inside track %d", entry.track));
        }
        // For the first track, index 1 below LBA 0 means the pause is shorter than two seconds
        // (00:02:00).
        if (tracks.size() == 1 && entry.index == 1 && lba < 0)
            return refuse::invalidFieldInParameters("the pause before the first track is shorter than two seconds");
        tracks.back().indexes.push_back({ entry.index, lba });
        // Every track index is recorded here, whether or not it is generated, so that finish() can
        // end each generated run at the next start.
        m_starts.push_back({ lba, entry.dataForm == kDataFormGenerated });
        return std::nullopt;
    }

    static bool hasIndexOne(disc::ImageTrack const& track)
    {
        return std::any_of(track.indexes.begin(), track.indexes.end(), [](disc::ImageIndex const& i) { return i.number == 1; });
    }

    std::optional<Refusal> finish()
    {
        auto& layout = m_plan.layout;
        if (!hasIndexOne(layout.tracks.back()))
            return refuse::invalidFieldInParameters(core::text::format("track %d has no index 1", layout.tracks.back().number));
        // A lead-out exactly at capacityFrames is accepted; only one past it is refused.
        if (layout.leadOutLba > m_disc.capacityFrames)
            return refuse::outOfRange(core::text::format("the lead-out at LBA %d lies past the last possible lead-out, LBA %d",
                layout.leadOutLba, m_disc.capacityFrames));
        for (auto const& isrc : m_isrcs) {
            int number = isrc.first;
            std::string const& code = isrc.second;
            auto track = std::find_if(layout.tracks.begin(), layout.tracks.end(), [&](disc::ImageTrack const& t) { return t.number == number; });
            if (track == layout.tracks.end())
                return refuse::invalidFieldInParameters(core::text::format("an ISRC for track %d, which the cue sheet does not hold", number));
            track->isrc = code;
        }
        // All characters must be digits; an empty catalog number passes this check.
        if (!std::all_of(layout.catalogNumber.begin(), layout.catalogNumber.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refuse::invalidFieldInParameters("the catalog number is not 13 digits");
        // A generated start runs up to the next index start, or to the lead-out after the last
        // one. Example: index 0 at -150 with data form 1 and index 1 at 0 with data form 0 give
        // the run [-150, 0).
        for (std::size_t k = 0; k < m_starts.size(); ++k) {
            if (!m_starts[k].generated)
                continue;
            int end = k + 1 < m_starts.size() ? m_starts[k + 1].lba : layout.leadOutLba;
            m_plan.generated.push_back({ m_starts[k].lba, end });
        }
        m_plan.programStartLba = layout.tracks.front().indexes.front().lba;
        return std::nullopt;
    }

    BlankDisc const& m_disc;
    SessionPlan& m_plan;
    std::vector<disc::CueEntry> m_entries;
    std::map<int, std::string> m_isrcs;
    std::vector<Start> m_starts;
};

}

std::optional<Refusal> readSessionCueSheet(std::span<std::uint8_t const> bytes, BlankDisc const& disc, SessionPlan& plan)
{
    // Clears the plan so that nothing from an earlier cue sheet remains. A refusal later in the
    // walk can still leave part of this sheet's plan behind.
    plan = {};
    if (bytes.empty() || bytes.size() % kEntrySize != 0)
        return refuse::parameterListLength(core::text::format("a cue sheet of %zu bytes is no whole number of 8-byte entries", bytes.size()));
    // The MMC entry rules are checked before the reader walks the entries.
    auto summary = disc::validateCueSheet(bytes, disc::disctype::kCdDaOrRom, nullptr);
    if (!summary)
        return refuse::invalidFieldInParameters(summary.error().text);
    plan.layout.catalogNumber = summary->catalogNumber;
    return CueSheetReader(bytes, disc, plan).run();
}

}
