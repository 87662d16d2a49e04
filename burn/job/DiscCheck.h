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

// The checks before writing: a ready drive (160 with Retry), the disc information (157), a
// blank disc (a written one is ejected: 158 with Retry), the capacity (213) and the over-burn
// question beyond 74 or 80 minutes (214).
DiscCheckResult checkDisc(RecorderDriver& driver, std::uint64_t totalBytes, BurnQuestions& questions);

}
