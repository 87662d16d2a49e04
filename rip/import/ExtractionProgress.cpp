/*
 * Computes the extraction's progress in tenths of a percent and an estimate of its total time,
 * then formats both for the dialog. The integer division truncates, so permille stays 0, and there
 * is no estimate, until done × 1000 reaches the total.
 */
#include "rip/import/ExtractionProgress.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

namespace zd::rip {

namespace {

// Minutes are not taken modulo 60: 75 minutes stays 75.
int minutesOf(std::int64_t ms) { return static_cast<int>(ms / 60000); }
int secondsOf(std::int64_t ms) { return static_cast<int>(ms / 1000 % 60); }

}

ExtractionProgress extractionProgress(std::int64_t doneSectors, std::int64_t totalSectors, std::int64_t elapsedMs)
{
    ExtractionProgress progress;
    // For example, 150000 of 300000 sectors gives 500. A total of 0 gives 0 rather than dividing
    // by zero.
    progress.permille = totalSectors > 0 ? static_cast<int>(doneSectors * 1000 / totalSectors) : 0;
    progress.elapsedMs = elapsedMs;
    if (progress.permille != 0)
        progress.estimatedMs = elapsedMs * 1000 / progress.permille;
    return progress;
}

ProgressTexts progressTexts(ExtractionProgress const& progress)
{
    ProgressTexts texts;
    texts.elapsed = core::langFormat(core::StringId::ElapsedTime, minutesOf(progress.elapsedMs), secondsOf(progress.elapsedMs));
    std::int64_t estimated = progress.estimatedMs.value_or(0);
    texts.estimated = core::langFormat(core::StringId::EstimatedTime, minutesOf(estimated), secondsOf(estimated));
    // 500 gives "50.0%" and a bar position of 50.
    texts.percent = core::text::format("%d.%d%%", progress.permille / 10, progress.permille % 10);
    texts.barPosition = progress.permille / 10;
    return texts;
}

}
