#pragma once

#include "burn/driver/RecorderDriver.h"

namespace zd::burn {

// The session-at-once driver: the recorder makes the lead-in, the pre-gap sub-channel and the
// lead-out from the cue sheet; the host sends the audio, the first pre-gap's silence and, for
// CD-TEXT, the R-W sub-channel of the lead-in.
class MmcDriver final : public RecorderDriver {
public:
    using RecorderDriver::RecorderDriver;

    // Speed, disc information, the layout and its CD-TEXT. "Please wait..." while it runs.
    Result<PreparedDisc> prepareDisc(BurnPlan plan, BurnEvents& events, core::Event const& cancel) override;
    // Write parameters (session at once), power calibration unless simulating, the cue sheet,
    // the CD-TEXT lead-in when asked for, and the 150 silent frames before track 1.
    Status startDisc(BurnEvents& events, core::Event const& cancel) override;
    Status writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel) override;
    // Waits for the recorder, flushes its cache (it writes the lead-out) and ejects.
    Status finishDisc(int leadOutStart, BurnEvents& events, core::Event const& cancel) override;

    std::string name() const override { return "MMC"; }

private:
    Status sendCueSheet(core::Event const& cancel);
    Status writeCdTextLeadIn(core::Event const& cancel);
};

}
