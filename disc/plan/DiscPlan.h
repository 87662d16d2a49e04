#pragma once

#include "core/base/Error.h"
#include "disc/Msf.h"
#include "disc/cdtext/CdTextContainer.h"
#include "disc/plan/PlannedTrack.h"

#include <string>
#include <string_view>
#include <vector>

namespace zd::core {
class LogSink;
}

namespace zd::disc {

// Where a track lies in the program area, in frames from its start (LBA 0).
struct PlannedTrackPosition {
    int number { 0 }; // 1-based
    int start { 0 };  // first sector of index 1
    int end { 0 };    // first sector after the track
};

// The plan of a disc-at-once burn, from which the MMC cue sheet and the CD-TEXT packs are built:
// tracks with their positions, the catalog number and the disc's CD-TEXT. Tracks are copied in;
// the caller keeps its own. (The table of contents of a written disc is DiscToc.)
class DiscPlan {
public:
    // `log` receives the diagnostic texts of `addCdTextItem`; it may be null.
    explicit DiscPlan(core::LogSink* log = nullptr) : m_log(log) { }

    // Appends a copy of `track` and recomputes every position. Refuses a 100th track, a track of
    // no frames, an index 1 offset or index mark outside the track, more than 98 index marks, a
    // negative pre-gap and an ISRC that is not 12 characters of the form CCOOOYYNNNNN.
    Status appendTrack(PlannedTrack const& track);

    int trackCount() const { return static_cast<int>(m_tracks.size()); }
    // `i` counts from 0.
    PlannedTrack const& track(int i) const { return m_tracks[i]; }
    PlannedTrackPosition const& position(int i) const { return m_positions[i]; }
    int lengthFrames() const { return m_lengthFrames; }
    Msf length() const { return Msf::fromFrames(m_lengthFrames); }

    // 13 decimal digits, or an empty text to remove it.
    Status setCatalogNumber(std::string_view digits);
    bool hasCatalogNumber() const { return !m_catalogNumber.empty(); }
    std::string const& catalogNumber() const { return m_catalogNumber; }

    // Track 0 adds to the disc's items, 1..N to that track's. Any other track number, or an item
    // the container refuses, is logged and dropped.
    void addCdTextItem(int trackNumber, CdTextItem item);
    void setCdTextLanguage(int block, int languageCode) { m_cdText.setLanguage(block, languageCode); }
    // The disc's items and the language code of each block.
    CdTextContainer const& cdText() const { return m_cdText; }

private:
    core::LogSink* m_log { nullptr };
    std::vector<PlannedTrack> m_tracks;
    std::vector<PlannedTrackPosition> m_positions;
    int m_lengthFrames { 0 };
    std::string m_catalogNumber;
    CdTextContainer m_cdText;
};

// 12 characters: country (2) and owner (3) letters or digits, then year (2) and designation (5)
// digits (ISO 3901).
bool isValidIsrc(std::string_view isrc);

}
