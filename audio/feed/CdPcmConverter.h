#pragma once

#include "audio/pcm/CdPcm.h"
#include "audio/resample/RateConverter.h"
#include "core/base/Error.h"

#include <cstdint>
#include <vector>

namespace zd::audio {

// The two conversion steps every source takes on its way to CD audio: a single channel is
// doubled into left and right, and a rate other than 44100 Hz goes through the rate converter.
// One converter serves one track, one second at a time, so the rate converter's position
// carries from one second to the next.
class CdPcmConverter {
public:
    Status setup(int rate, int channels);

    int rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Bytes of one second of source audio: rate × channels × 2.
    std::size_t sourceSecondBytes() const { return static_cast<std::size_t>(m_rate) * static_cast<std::size_t>(m_channels) * 2; }

    // CD frames (stereo sample pairs) that `sourceFrames` frames of source become:
    // trunc(frames × 44100 / rate + 0.5), the frames themselves at 44100 Hz.
    int outputFrames(int sourceFrames) const;

    // Converts `sourceFrames` frames of interleaved source samples into outputFrames(sourceFrames)
    // stereo frames at `output`.
    void convert(std::int16_t const* input, int sourceFrames, std::int16_t* output);

private:
    int m_rate { kCdRate };
    int m_channels { kCdChannels };
    bool m_resample { false };
    RateConverter m_converter;
    std::vector<std::int16_t> m_stereo; // the doubled copy of a single-channel second
};

// Writes each sample of a single-channel block to both channels.
void doubleChannel(std::int16_t const* mono, std::size_t frames, std::int16_t* stereo);

}
