#pragma once

#include "audio/feed/FeedEvents.h"
#include "audio/normalize/Normalization.h"

#include <filesystem>
#include <vector>

namespace zd::audio {

// One track of a burn as the normalization pass sees it. `peak` and the flags come from the
// layout entry when the job is built and go back into it when writing starts.
struct NormalizeTrack {
    std::filesystem::path path;
    int peak { 0 };          // 1..32767 once known
    bool skipGain { false }; // feed unscaled
    bool peakKnown { false };
};

// Scans every track that needs it for its peak (WAV by its data, MP3 by decoding) and decides
// whether its gain applies. A track whose peak is recorded is not scanned again, unless the
// recorded peak is 0 (no gain can be computed from it). `bytesDone` is the job's progress
// counter. Ends at the first failure (reported, job stopped) or stop.
FeedResult normalizePass(std::vector<NormalizeTrack>& tracks, NormalizeOptions const& options, std::uint64_t& bytesDone,
    core::Event& stop, FeedEvents& events, int resyncLimit);

// The gain a feed applies to a track: none unless normalization is on and the track is not
// skipped.
TrackGain trackGain(NormalizeTrack const& track, bool normalize, NormalizeOptions const& options);

// Whether the pass scans this track.
bool needsScan(NormalizeTrack const& track);

}
