/*
 * Checks the recorder before any writing. It loops until the drive is ready and holds a blank
 * disc, asking the caller to retry at each obstacle, then compares the layout's bytes with the
 * disc's capacity and asks about over-burning past the standard size.
 */
#include "burn/job/DiscCheck.h"

#include "burn/job/BurnTrack.h"
#include "core/strings/Language.h"
#include "disc/CdLimits.h"

namespace zd::burn {

DiscCheckResult checkDisc(RecorderDriver& driver, std::uint64_t totalBytes, BurnQuestions& questions)
{
    using Outcome = DiscCheckResult::Outcome;
    DiscCheckResult result;
    while (true) {
        if (driver.testUnitReady() == RecorderDriver::UnitState::NotReady) {
            if (!questions.retryNotReady())
                return { Outcome::Declined, {}, 0 };
            continue;
        }
        auto disc = driver.readDiscInformation();
        if (!disc)
            return { Outcome::Failed, core::langString(core::StringId::DiscInformationFailed), 0 };
        result.capacityFrames = disc->capacityFrames;
        if (disc->blank)
            break;
        (void)driver.moveTray(Tray::Eject);
        if (!questions.retryWrittenDisc())
            return { Outcome::Declined, {}, 0 };
    }

    if (static_cast<std::uint64_t>(result.capacityFrames) * disc::kSectorBytes < totalBytes)
        return { Outcome::Failed, core::langString(core::StringId::DiscSpaceNotEnough), result.capacityFrames };
    // A disc under 360000 frames counts as 74 minutes, any larger one as 80.
    std::uint64_t standard = result.capacityFrames < kEightyMinuteFrames ? kStandardBytes74 : kStandardBytes80;
    if (totalBytes > standard && !questions.overBurn())
        return { Outcome::Declined, {}, result.capacityFrames };
    return result;
}

}
