/*
 * Builds a disc-at-once plan one track at a time. appendTrack checks a track completely before
 * copying it in, so a refused track leaves the plan as it was. It then recomputes every track's
 * position and the total length, starting from the first track. The catalog number and CD-TEXT
 * items are kept beside the tracks.
 */
#include "disc/plan/DiscPlan.h"

#include "core/log/LogLine.h"
#include "core/text/Text.h"
#include "disc/CdLimits.h"

#include <algorithm>
#include <utility>

namespace zd::disc {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUpperOrDigit(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z');
}

}

bool isValidIsrc(std::string_view isrc)
{
    // Five letters or digits for country and owner, then seven digits; lowercase letters fail.
    return isrc.size() == 12 && std::all_of(isrc.begin(), isrc.begin() + 5, isUpperOrDigit)
        && std::all_of(isrc.begin() + 5, isrc.end(), isDigit);
}

Status DiscPlan::appendTrack(PlannedTrack const& track)
{
    if (auto fits = checkTrackCount(m_tracks.size() + 1); !fits)
        return fits;
    int length = track.length.frames();
    if (!track.length.isValid() || length <= 0)
        return Error::invalid(core::text::format("Track %d has no frames.", trackCount() + 1));
    if (!track.start.isValid() || track.start.frames() >= length)
        return Error::invalid(core::text::format("The start of track %d lies outside the track.", trackCount() + 1));
    if (track.pregap < 0)
        return Error::invalid(core::text::format("Track %d has a negative pause.", trackCount() + 1));
    if (static_cast<int>(track.indexMarks.size()) > PlannedTrack::kMaxIndexMarks)
        return Error::invalid(core::text::format("Track %d has more than 98 index marks.", trackCount() + 1));
    // Marks must be above 0 and strictly increasing, and each must fall inside the track when
    // counted from index 1: with start 150 and length 1000, a mark of 850 fails and 849 passes.
    int previousMark = 0;
    for (Msf mark : track.indexMarks) {
        int offset = mark.frames();
        if (!mark.isValid() || offset <= previousMark || track.start.frames() + offset >= length)
            return Error::invalid(core::text::format("An index mark of track %d lies outside the track or out of order.", trackCount() + 1));
        previousMark = offset;
    }
    if (track.hasIsrc() && !isValidIsrc(track.isrc))
        return Error::invalid(core::text::format("The ISRC of track %d is not valid.", trackCount() + 1));

    m_tracks.push_back(track);
    m_positions.clear();
    // Positions run back to back from frame 0, and the pre-gap adds no frames: for tracks of 1000
    // and 500 frames, the second with start 150, track 1 ends at 1000 and track 2 runs from 1150
    // to 1500.
    int running = 0;
    for (int i = 0; i < trackCount(); ++i) {
        PlannedTrack const& t = m_tracks[i];
        m_positions.push_back({ i + 1, running + t.start.frames(), running + t.length.frames() });
        running += t.length.frames();
    }
    m_lengthFrames = running;
    return {};
}

Status DiscPlan::setCatalogNumber(std::string_view digits)
{
    if (!digits.empty() && (digits.size() != 13 || !std::all_of(digits.begin(), digits.end(), isDigit)))
        return Error::invalid("A catalog number is 13 digits.");
    m_catalogNumber = std::string(digits);
    return {};
}

void DiscPlan::addCdTextItem(int trackNumber, CdTextItem item)
{
    // Read before the item is moved into the container, for use in the refusal text.
    int packType = item.packType;
    int block = item.blockNumber;
    bool added = false;
    if (trackNumber == 0)
        added = m_cdText.add(std::move(item));
    else if (trackNumber >= 1 && trackNumber <= trackCount())
        added = m_tracks[trackNumber - 1].cdText.add(std::move(item));
    else {
        if (m_log)
            m_log->log(core::text::format("addCdTextItem: Track %d is not available.", trackNumber));
        return;
    }
    if (!added && m_log)
        m_log->log(core::text::format("addCdTextItem: pack type 0x%02X or block %d is not valid.", packType, block));
}

}
