#pragma once

#include "emulator/recorder/RecorderOptions.h"
#include "emulator/recorder/RecordingSession.h"
#include "emulator/recorder/Refusal.h"

#include <memory>
#include <optional>

namespace zd::emulator {

struct DriveState;

// A disc in the tray that is no image: a blank CD-R, or one whose burn began and did not close
// (its sectors are written, so it takes nothing more and holds nothing readable).
enum class RecorderMedium { None, Blank, Spoiled };

// What a drive's tray holds, as the recording commands see it.
enum class MediumKind { Absent, Image, Blank, Spoiled };

// The recording side of an emulated drive: its options, the disc that is not an image, the
// session being written, and what it closed or refused last.
struct RecorderState {
    RecorderOptions options;
    RecorderMedium medium { RecorderMedium::None };
    BlankDisc disc { BlankDisc::minutes(80) };
    std::unique_ptr<RecordingSession> session;
    std::optional<RecordedImage> lastImage;
    std::optional<Refusal> lastRefusal;
};

MediumKind mediumOf(DriveState const& state);

// Ends a session whose disc left the tray or was replaced: its temporary files go, and a disc
// that had sectors written (not in a Test Write) is spoiled.
void settleRecorder(DriveState& state);

}
