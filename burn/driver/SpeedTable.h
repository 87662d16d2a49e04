#pragma once

#include <cstdint>
#include <string>

namespace zd::burn {

// The six write speeds the user chooses from (the setting BurnSpeed indexes them): 1x, 2x, 4x,
// 8x, 12x and the recorder's maximum.
inline constexpr int kBurnSpeedCount = 6;

// The steps in the order of the setting.
enum class BurnSpeed { X1 = 0, X2, X4, X8, X12, Maximum };

// A BurnSpeed outside 0-5 counts as 0.
int clampBurnSpeed(int speedIndex);
// The step a BurnSpeed setting names, clamped as above.
BurnSpeed burnSpeedOf(int speedIndex);
// The multiple of single speed of a step; 0 for "Max. Speed".
int burnSpeedFactor(BurnSpeed speed);
int burnSpeedFactor(int speedIndex);
// The write speed SET CD SPEED sends for a multiple of single speed: x times 177 kB/s (the
// rounded-up 176.4 kB/s of CD audio), 0xFFFF (the recorder's maximum) for 0.
std::uint16_t writeSpeedKbps(int factor);
// How lists show a step: "1x  (150 kb/s)" ... "12x(1800 kb/s)", "Max. Speed".
std::string burnSpeedLabel(int speedIndex);

}
