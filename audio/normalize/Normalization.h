#pragma once

#include <cstddef>
#include <cstdint>

namespace zd::audio {

// The normalization settings a burn uses (percentages of full scale).
struct NormalizeOptions {
    bool onlyOutsideLimits { true }; // NormalizeAdvance
    int targetPercent { 97 };        // normalizeRatio
    int maxPercent { 99 };           // maxRatio
    int minPercent { 90 };           // minRatio
};

// The smallest and largest sample of a track, over both channels at the source rate.
class PeakSearch {
public:
    void add(std::int16_t const* samples, std::size_t count);
    // The larger of the largest value and the negated smallest, as a 16-bit value: -32768 and
    // silence (0) both count as 32767.
    int peak() const;

private:
    std::int16_t m_min { 0 };
    std::int16_t m_max { 0 };
};

// True when a track of this peak is fed unscaled: its peak lies within the limits, or scaling
// is off outside them.
bool skipGainFor(int peak, NormalizeOptions const& options);

// The factor that brings `peak` to the target level. A peak of 0 (never measured) has no
// meaning here; callers scan such a track first.
double gainFor(int peak, NormalizeOptions const& options);

// Every sample s becomes trunc(gain × s + 0.5), kept within the 16-bit range.
void applyGain(std::int16_t* samples, std::size_t count, double gain);

}
