/*
 * Builds MMC disc-at-once cue sheets, either from a DiscPlan or from the frame counts of raw audio
 * tracks. SheetWriter appends entries in the order of its calls and remembers the latest absolute
 * time written; finish checks that time against the disc length limit before handing over the
 * sheet. Position times are absolute frames that include Msf::kLbaOffset, so LBA 0 of the program
 * area is written at that offset; the lead-out entry comes last in both builders.
 */
#include "disc/cuesheet/CueSheetBuilders.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "disc/plan/DiscPlan.h"

#include <algorithm>

namespace zd::disc {

namespace {

using namespace cue;

// Builds entries into one sheet, remembering the latest time, which must fit an entry.
class SheetWriter {
public:
    void position(int control, int track, int index, int dataForm, int absoluteFrames)
    {
        // Msf::fromFrames splits the absolute time into the entry's minute, second and frame; the
        // SCMS byte is written as 0.
        Msf time = Msf::fromFrames(absoluteFrames);
        m_latestFrames = std::max(m_latestFrames, absoluteFrames);
        m_sheet.push_back({ static_cast<std::uint8_t>(control | kAdrPosition), static_cast<std::uint8_t>(track),
            static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(dataForm), 0,
            static_cast<std::uint8_t>(time.minute), static_cast<std::uint8_t>(time.second),
            static_cast<std::uint8_t>(time.frame) });
    }

    // Seven payload bytes after CTL/ADR: one entry of a catalog or ISRC pair.
    void payload(int ctlAdr, std::uint8_t const (&bytes)[7])
    {
        m_sheet.push_back({ static_cast<std::uint8_t>(ctlAdr), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6] });
    }

    Result<CueSheet> finish()
    {
        // m_latestFrames includes kLbaOffset, which is taken off so that the program-area length
        // is checked.
        if (auto fits = checkDiscLength(m_latestFrames - Msf::kLbaOffset); !fits)
            return fits.error();
        return std::move(m_sheet);
    }

private:
    CueSheet m_sheet;
    int m_latestFrames { 0 };
};

int trackControl(PlannedTrack const& track)
{
    // Copy permission applies to every track type, but a data track gets only the data bit besides
    // it, so its pre-emphasis and four-channel flags are dropped.
    int control = (track.flags & trackflags::kCopyPermitted) ? kControlCopyPermitted : 0;
    if (track.type == PlannedTrackType::Data)
        return control | kControlData;
    if (track.flags & trackflags::kPreEmphasis)
        control |= kControlPreEmphasis;
    if (track.flags & trackflags::kFourChannels)
        control |= kControlFourChannels;
    return control;
}

std::uint8_t ascii(char c)
{
    return static_cast<std::uint8_t>(c);
}

}

Result<CueSheet> buildMmcCueSheet(DiscPlan const& plan, LeadInRw leadInRw)
{
    SheetWriter writer;
    bool firstIsData = plan.trackCount() > 0 && plan.track(0).type == PlannedTrackType::Data;
    // The catalog entries and the lead-in entry carry the first track's data bit.
    int firstControl = firstIsData ? kControlData : 0;

    if (plan.hasCatalogNumber()) {
        std::string const& n = plan.catalogNumber();
        // The 13 characters fill seven bytes of the first entry and six of the second, with the
        // last byte zero; the indexing relies on the catalog number having 13 characters.
        writer.payload(firstControl | kAdrCatalog, { ascii(n[0]), ascii(n[1]), ascii(n[2]), ascii(n[3]), ascii(n[4]), ascii(n[5]), ascii(n[6]) });
        writer.payload(firstControl | kAdrCatalog, { ascii(n[7]), ascii(n[8]), ascii(n[9]), ascii(n[10]), ascii(n[11]), ascii(n[12]), 0 });
    }
    // The lead-in data form tells the recorder whether the host sends the lead-in's R-W
    // sub-channel (CD-TEXT) or the recorder makes it.
    writer.position(firstControl, kLeadInTrack, 0, leadInRw == LeadInRw::CdTextFromHost ? kDataFormLeadInWithRw : kDataFormGenerated, 0);

    for (int i = 0; i < plan.trackCount(); ++i) {
        PlannedTrack const& track = plan.track(i);
        PlannedTrackPosition const& place = plan.position(i);
        int control = trackControl(track);
        if (track.type == PlannedTrackType::Audio && track.hasIsrc()) {
            // MMC's ISRC pair carries the 12 characters as ASCII, six per entry after the track.
            std::string const& s = track.isrc;
            auto number = static_cast<std::uint8_t>(place.number);
            writer.payload(control | kAdrIsrc, { number, ascii(s[0]), ascii(s[1]), ascii(s[2]), ascii(s[3]), ascii(s[4]), ascii(s[5]) });
            writer.payload(control | kAdrIsrc, { number, ascii(s[6]), ascii(s[7]), ascii(s[8]), ascii(s[9]), ascii(s[10]), ascii(s[11]) });
        }
        // The first track's pause starts at absolute time 0. A later track gets INDEX 00 only with
        // a pregap, that many frames before INDEX 01: a pregap of 150 with start 10000 gives 9850
        // + kLbaOffset.
        if (i == 0)
            writer.position(control, place.number, 0, kDataFormAudio, 0);
        else if (track.pregap > 0)
            writer.position(control, place.number, 0, kDataFormAudio, place.start - track.pregap + Msf::kLbaOffset);
        writer.position(control, place.number, 1, kDataFormAudio, place.start + Msf::kLbaOffset);
        // Index marks are offsets from the track's start and take index numbers from 2 upwards.
        for (std::size_t k = 0; k < track.indexMarks.size(); ++k)
            writer.position(control, place.number, static_cast<int>(k) + 2, kDataFormAudio,
                place.start + Msf::kLbaOffset + track.indexMarks[k].frames());
    }

    writer.position(0, kLeadOutTrack, 1, kDataFormGenerated, plan.lengthFrames() + Msf::kLbaOffset);
    return writer.finish();
}

Result<CueSheet> buildRawCueSheet(std::span<int const> trackFrames, std::span<int const> trackPregap)
{
    // trackPregap needs one entry per track, but the first entry is never read, because track 1's
    // pause is fixed.
    if (trackFrames.empty() || !checkTrackCount(trackFrames.size()) || trackPregap.size() < trackFrames.size())
        return Error::invalid(core::text::format("A disc holds 1 to 99 tracks, not %zu.", trackFrames.size()));
    long long total = 0;
    for (std::size_t i = 0; i < trackFrames.size(); ++i) {
        if (trackFrames[i] <= 0)
            return Error::invalid(core::text::format("Track %zu has no frames.", i + 1));
        // A pause is cut from the end of the previous track's audio, so it must be shorter than
        // that track: a previous track of 1000 frames allows a pause of up to 999.
        if (i > 0 && (trackPregap[i] < 0 || trackPregap[i] >= trackFrames[i - 1]))
            return Error::invalid(core::text::format("The pause before track %zu does not fit into track %zu.", i + 1, i));
        total += trackFrames[i];
    }
    // The total length is checked before any entry is written; finish checks the lead-out time
    // again.
    if (auto fits = checkDiscLength(total); !fits)
        return fits.error();

    SheetWriter writer;
    writer.position(0, kLeadInTrack, 0, kDataFormGenerated, 0);
    // Track 1 gets INDEX 00 at absolute time 0 and INDEX 01 at kLbaOffset, which is LBA 0.
    writer.position(0, 1, 0, kDataFormAudio, 0);
    writer.position(0, 1, 1, kDataFormAudio, Msf::kLbaOffset);
    // `start` is where the next track's audio begins, in frames from LBA 0. Index 1 falls on its
    // first sector whatever the pause; the pause is the end of the previous track's audio.
    int start = trackFrames[0];
    for (std::size_t i = 1; i < trackFrames.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        // Example: frames {3000, 2000} with pauses {0, 150} put track 2's INDEX 00 at 2850 +
        // kLbaOffset, its INDEX 01 at 3000 + kLbaOffset, and the lead-out at 5000 + kLbaOffset.
        int index1 = start + Msf::kLbaOffset;
        if (trackPregap[i] > 0)
            writer.position(0, number, 0, kDataFormAudio, index1 - trackPregap[i]);
        writer.position(0, number, 1, kDataFormAudio, index1);
        start += trackFrames[i];
    }
    writer.position(0, kLeadOutTrack, 1, kDataFormGenerated, start + Msf::kLbaOffset);
    return writer.finish();
}

}
