/*
 * Maps the user's speed setting index to a multiple of single speed, to the value SET CD SPEED
 * sends, and to a list label. Two tables are indexed by the same clamped index, so an index out of
 * range falls back to the 1x step.
 */
#include "burn/driver/SpeedTable.h"

#include <array>

namespace zd::burn {

namespace {

// The last entry, 0, stands for Max. Speed, which writeSpeedKbps turns into 0xFFFF.
constexpr std::array<int, kBurnSpeedCount> kFactors { 1, 2, 4, 8, 12, 0 };
constexpr std::array<char const*, kBurnSpeedCount> kLabels { "1x  (150 kb/s)", "2x  (300 kb/s)", "4x  (600 kb/s)",
    "8x  (1200 kb/s)", "12x(1800 kb/s)", "Max. Speed" };

// One CD audio stream, rounded up: 176400 bytes per second is 176.4 kB/s.
constexpr int kSingleSpeedKbps = 177;

}

int clampBurnSpeed(int speedIndex)
{
    // For example, -1 or 6 give 0, so every table lookup stays within the six entries.
    return speedIndex >= 0 && speedIndex < kBurnSpeedCount ? speedIndex : 0;
}

BurnSpeed burnSpeedOf(int speedIndex) { return static_cast<BurnSpeed>(clampBurnSpeed(speedIndex)); }

int burnSpeedFactor(BurnSpeed speed) { return burnSpeedFactor(static_cast<int>(speed)); }

int burnSpeedFactor(int speedIndex)
{
    return kFactors[static_cast<std::size_t>(clampBurnSpeed(speedIndex))];
}

std::uint16_t writeSpeedKbps(int factor)
{
    // Factors of 371 or more (371 x 177 = 65667) would overflow the field, so they are also sent
    // as 0xFFFF. Factor 12 gives 2124.
    if (factor <= 0 || factor * kSingleSpeedKbps >= 0xFFFF)
        return 0xFFFF;
    return static_cast<std::uint16_t>(factor * kSingleSpeedKbps);
}

std::string burnSpeedLabel(int speedIndex)
{
    return kLabels[static_cast<std::size_t>(clampBurnSpeed(speedIndex))];
}

}
