#pragma once

#include "burn/driver/BurnEvents.h"

#include <cstdint>
#include <string>

namespace zd::burn {

// The burn dialog's states.
enum class BurnState { Parameters = 0, Scanning = 1, Burning = 2, Error = 3, Success = 4, Cancelled = 5 };

// The stages the progress page marks as waiting, current or done.
enum class BurnStage { Normalizing, TableOfContents, TrackData, Closing };

// The questions a burn asks, answered by the dialog or the command line.
class BurnQuestions {
public:
    virtual ~BurnQuestions() = default;
    // "The CD-ROM is not ready.  Please insert a blank CD-R." (DriveNotReadyInsertBlankDisc):
    // true for Retry.
    virtual bool retryNotReady() = 0;
    // "Please insert a blank CDR." (InsertBlankDisc) after a written disc was ejected: true for
    // Retry.
    virtual bool retryWrittenDisc() = 0;
    // The over-burn question (OverBurnQuestion): true for Yes.
    virtual bool overBurn() = 0;
};

// Everything the burn job reports to its dialog: the driver's events and the job's own.
class BurnJobEvents : public BurnEvents {
public:
    virtual void stateChanged(BurnState state) { (void)state; }
    virtual void stageChanged(BurnStage stage) { (void)stage; }
    // Normalization progress (1224) and track data progress (1229), as permille fractions.
    virtual void scanProgress(std::uint64_t numerator, std::uint64_t denominator) { (void)numerator, (void)denominator; }
    virtual void trackProgress(std::uint64_t numerator, std::uint64_t denominator) { (void)numerator, (void)denominator; }
    // The job failed (1227): the text for the error page and the log.
    virtual void failed(std::string const& text) { (void)text; }
    // The job succeeded (1231): the headline (BurnSucceeded or SimulationPassed) and the details
    // (BurnSummary).
    virtual void succeeded(std::string const& headline, std::string const& details) { (void)headline, (void)details; }
};

// A progress pair as the dialog shows it: numerator / denominator is the permille (the senders
// scale their pairs so), clamped to 1000 (a zero denominator
// counting as 1), written "%d.%d%%".
int permille(std::uint64_t numerator, std::uint64_t denominator);
std::string permilleText(int permille);

}
