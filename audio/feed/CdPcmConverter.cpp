#include "audio/feed/CdPcmConverter.h"

#include "audio/pcm/PcmBlock.h"

#include <cmath>
#include <cstring>

namespace zd::audio {

void doubleChannel(std::int16_t const* mono, std::size_t frames, std::int16_t* stereo)
{
    for (std::size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = mono[i];
        stereo[2 * i + 1] = mono[i];
    }
}

Status CdPcmConverter::setup(int rate, int channels)
{
    if (rate <= 0 || (channels != 1 && channels != 2))
        return Error::unsupported("unsupported audio: " + std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
    m_rate = rate;
    m_channels = channels;
    m_resample = rate != kCdRate;
    if (channels == 1)
        m_stereo.assign(static_cast<std::size_t>(rate) * 2, 0);
    if (m_resample)
        return m_converter.setup(static_cast<double>(kCdRate) / rate, kCdChannels);
    return {};
}

int CdPcmConverter::outputFrames(int sourceFrames) const
{
    if (!m_resample)
        return sourceFrames;
    if (sourceFrames == m_rate)
        return kCdRate;
    return static_cast<int>(std::trunc(static_cast<double>(sourceFrames) * kCdRate / m_rate + 0.5));
}

void CdPcmConverter::convert(std::int16_t const* input, int sourceFrames, std::int16_t* output)
{
    auto frames = static_cast<std::size_t>(sourceFrames);
    if (!m_resample) {
        if (m_channels == 1)
            doubleChannel(input, frames, output);
        else
            std::memcpy(output, input, frames * 4);
        return;
    }
    std::int16_t const* stereo = input;
    if (m_channels == 1) {
        if (m_stereo.size() < frames * 2)
            m_stereo.resize(frames * 2);
        doubleChannel(input, frames, m_stereo.data());
        stereo = m_stereo.data();
    }
    int consumed = sourceFrames;
    m_converter.convert(consumed, outputFrames(sourceFrames), stereo, output);
}

}
