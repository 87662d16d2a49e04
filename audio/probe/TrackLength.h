#pragma once

#include <cstdint>

namespace zd::audio {

// The length of a track as whole seconds of CD audio: the whole seconds contained in `cdPcmBytes`
// plus one, even when the source is already a whole number of seconds. Saturates at the largest
// whole second that a 32-bit length holds (about 6.7 hours, far beyond any disc).
std::uint32_t wholeSecondsPlusOne(std::uint64_t cdPcmBytes);

// The same from a byte count computed in floating point, truncated toward zero first.
std::uint32_t wholeSecondsPlusOne(double cdPcmBytes);

}
