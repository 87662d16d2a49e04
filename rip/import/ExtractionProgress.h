#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zd::rip {

// Where an extraction stands: the sectors read so far of all tracks, in tenths of a percent, the
// milliseconds since it started and, once something has been read, the estimated total duration.
struct ExtractionProgress {
    int permille { 0 };
    std::int64_t elapsedMs { 0 };
    std::optional<std::int64_t> estimatedMs;

    bool operator==(ExtractionProgress const&) const = default;
};

// P = done x 1000 / total; the estimate E = T x 1000 / P when P is not 0.
ExtractionProgress extractionProgress(std::int64_t doneSectors, std::int64_t totalSectors, std::int64_t elapsedMs);

// What the extraction dialog shows: elapsed time (ElapsedTime) and estimated time (EstimatedTime), as
// minutes and seconds with the minutes not wrapped into hours, and the bar's text "%d.%d%%".
struct ProgressTexts {
    std::string elapsed;
    std::string estimated; // "00:00" until there is an estimate
    std::string percent;
    int barPosition { 0 }; // 0-100
};

ProgressTexts progressTexts(ExtractionProgress const& progress);

}
