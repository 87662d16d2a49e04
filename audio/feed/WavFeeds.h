#pragma once

#include "audio/feed/FeedEvents.h"
#include "audio/normalize/Normalization.h"

#include <cstdint>
#include <filesystem>

namespace zd::audio {

// The burn job's WAV feed: one second of source at a time becomes a block of CD audio (kind 1),
// the rest of the data a zero-padded last block (kind 2). Failures: CannotOpenFile,
// WaveHeaderReadError, NotSupportedWaveFormat.
FeedResult burnFeedWav(std::filesystem::path const& path, TrackGain const& gain, FeedTarget const& target);

// The mini player's WAV feed, starting `startOffset` bytes of CD audio into the track. A file it
// cannot play ends the feed with the same message as the burn feed's, so the player and the
// command line can say why nothing plays.
FeedResult playerFeedWav(std::filesystem::path const& path, std::uint64_t startOffset, FeedTarget const& target);

// The normalization scan of a WAV track: the peak over every sample of its data, read in pieces
// of 58800 bytes. `bytesDone` is the job's progress counter; every 50th piece is reported.
FeedResult scanWav(std::filesystem::path const& path, PeakSearch& peak, std::uint64_t& bytesDone, core::Event& stop,
    FeedEvents& events);

// Where a player feed starts in a source of `rate` Hz and `channels` channels: the offset in
// source bytes of `startOffset` bytes of CD audio, on a whole sample frame.
std::uint64_t sourceOffsetOf(std::uint64_t startOffset, int rate, int channels);

}
