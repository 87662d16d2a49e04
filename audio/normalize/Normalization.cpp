#include "audio/normalize/Normalization.h"

#include <algorithm>

namespace zd::audio {

void PeakSearch::add(std::int16_t const* samples, std::size_t count)
{
    std::int16_t low = m_min;
    std::int16_t high = m_max;
    for (std::size_t i = 0; i < count; ++i) {
        low = std::min(low, samples[i]);
        high = std::max(high, samples[i]);
    }
    m_min = low;
    m_max = high;
}

int PeakSearch::peak() const
{
    // A smallest value of -32768 has no positive 16-bit counterpart, and silence has no peak:
    // both count as full scale.
    int peak = std::max<int>(m_max, -static_cast<int>(m_min));
    if (peak == 0 || peak > 32767)
        return 32767;
    return peak;
}

bool skipGainFor(int peak, NormalizeOptions const& options)
{
    int low = options.minPercent * 32767 / 100;
    int high = options.maxPercent * 32767 / 100;
    if (low <= peak && peak <= high)
        return true;
    return !options.onlyOutsideLimits;
}

double gainFor(int peak, NormalizeOptions const& options)
{
    return options.targetPercent * 0.01 * 32767 / peak;
}

void applyGain(std::int16_t* samples, std::size_t count, double gain)
{
    // Products stay within 16 bits for targets up to 100 percent; a target edited above that
    // by hand is clipped rather than wrapped.
    for (std::size_t i = 0; i < count; ++i) {
        double scaled = gain * samples[i] + 0.5;
        scaled = std::clamp(scaled, -32768.0, 32767.0);
        samples[i] = static_cast<std::int16_t>(static_cast<int>(scaled));
    }
}

}
