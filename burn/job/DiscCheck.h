#pragma once

#include "burn/driver/RecorderDriver.h"
#include "burn/job/BurnReports.h"

#include <cstdint>
#include <string>

namespace zd::burn {

struct DiscCheckResult {
    enum class Outcome {
        Ready,     // a blank disc that takes the layout (over-burn accepted where asked)
        Declined,  // the user chose Cancel or No: back to the parameters
        Failed,    // `text` says why (157, 213)
    } outcome { Outcome::Ready };
    std::string text;
    int capacityFrames { 0 };
};

// The checks before writing: a ready drive (DriveNotReadyInsertBlankDisc with Retry), the disc
// information (DiscInformationFailed), a blank disc (a written one is ejected: InsertBlankDisc
// with Retry), the capacity (DiscSpaceNotEnough) and the over-burn question beyond 74 or 80
// minutes (OverBurnQuestion).
DiscCheckResult checkDisc(RecorderDriver& driver, std::uint64_t totalBytes, BurnQuestions& questions);

}
