#pragma once

#include "audio/feed/FeedEvents.h"
#include "audio/normalize/Normalization.h"

#include <cstdint>
#include <filesystem>

namespace zd::audio {

// The burn job's MPEG feed: decodes a track and queues it as one-second blocks of CD audio,
// a second being converted once more than a second of output waits (so a track of exactly k
// seconds gives k - 1 full blocks and a full last block). Failures: 104, 105, 106, 108.
FeedResult burnFeedMp3(std::filesystem::path const& path, TrackGain const& gain, FeedTarget const& target, int resyncLimit);

// The mini player's MPEG feed, starting `startOffset` bytes of CD audio into the file: frames
// before that point are passed over without decoding. A second is converted as soon as it is
// complete (k full blocks and a silent last block for k seconds).
FeedResult playerFeedMp3(std::filesystem::path const& path, std::uint64_t startOffset, FeedTarget const& target, int resyncLimit);

// The normalization scan of an MPEG track: every decoded sample goes through the peak search,
// a second at a time; `bytesDone` (decoded bytes of the whole job) is reported every fifth
// second and at the end.
FeedResult scanMp3(std::filesystem::path const& path, PeakSearch& peak, std::uint64_t& bytesDone, core::Event& stop,
    FeedEvents& events, int resyncLimit);

}
