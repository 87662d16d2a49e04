#pragma once

#include "disc/cuesheet/CueEntry.h"
#include "core/base/Error.h"

#include <span>

namespace zd::disc {

class DiscPlan;

// Whether the host sends the lead-in's R-W sub-channel (CD-TEXT): decides its data form.
enum class LeadInRw {
    ByRecorder,
    CdTextFromHost,
};

// The MMC cue sheet of `plan`: catalog pair, lead-in, per track its ISRC pair, index 0 (track 1
// always, later tracks when they have a pre-gap), index 1 and the index marks, then the
// lead-out. Fails only when a time would lie beyond 99:59:74.
Result<CueSheet> buildMmcCueSheet(DiscPlan const& plan, LeadInRw leadInRw);

// The cue sheet the raw-mode sub-channel encoder walks: the audio of all tracks follows without
// gaps from LBA 0; a later track with a pre-gap gets an index 0 entry that many frames before
// its index 1, inside the previous track's audio. Fails (nothing to build) for no tracks or
// more than 99, a track of no frames, a negative pre-gap or one not shorter than the previous
// track, and a disc beyond 99:59:74.
Result<CueSheet> buildRawCueSheet(std::span<int const> trackFrames, std::span<int const> trackPregap);

}
