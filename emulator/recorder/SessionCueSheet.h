#pragma once

#include "disc/cue/ImageLayout.h"
#include "emulator/recorder/RecorderOptions.h"
#include "emulator/recorder/Refusal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zd::emulator {

// A run of sectors [start, end) that the recorder fills with silence itself (cue sheet data
// form 1 on a track's entry): the host sends nothing for it.
struct GeneratedRun {
    int start { 0 };
    int end { 0 };
};

// What a session-at-once cue sheet tells the recorder.
struct SessionPlan {
    disc::ImageLayout layout;
    // The host sends the lead-in's R-W sub-channel (CD-TEXT): lead-in data form 0x41.
    bool leadInFromHost { false };
    // The first address the host writes after the lead-in: track 1's index 0.
    int programStartLba { 0 };
    std::vector<GeneratedRun> generated;
};

// Reads a cue sheet that SEND CUE SHEET delivered for an audio disc on `disc`. Besides the
// entry rules of MMC (checked by the cue sheet validator) the recorder wants: audio tracks only,
// data forms it knows (lead-in 0x01 or 0x41, tracks 0x00 or 0x01, lead-out 0x01), a first track
// that starts with its pause at 00:00:00 and index 1 at 00:02:00 or later, index numbers that
// count up by one inside a track, each track with an index 1, and a lead-out no later than the
// last possible lead-out of the disc.
std::optional<Refusal> readSessionCueSheet(std::span<std::uint8_t const> bytes, BlankDisc const& disc, SessionPlan& plan);

}
