#include "audio/resample/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zd::audio {

namespace {

constexpr int kMaxChannels = 8;

std::int16_t interpolate(std::int16_t const* x, std::uint32_t time)
{
    std::uint32_t i = time >> RateConverter::kPhaseBits;
    auto f = std::int32_t(time & RateConverter::kPhaseMask);
    // At most 32768 × 32767 + 16384 in magnitude: the sum stays inside 32 bits.
    std::int32_t y = (f * x[i + 1] + (std::int32_t(RateConverter::kPhaseOne) - f) * x[i] + (1 << (RateConverter::kPhaseBits - 1))) >> RateConverter::kPhaseBits;
    return std::int16_t(std::clamp(y, -32768, 32767));
}

}

Status RateConverter::setup(double factor, int channels)
{
    release();
    if (channels < 1 || channels > kMaxChannels)
        return Error::invalid("resample: channel count " + std::to_string(channels) + " out of range");
    if (!std::isfinite(factor) || factor <= 0 || factor * kPassInput >= 1e9)
        return Error::invalid("resample: conversion factor out of range");

    double step = std::trunc(kPhaseOne / factor + 0.5);
    if (step < 1 || step > 1e9)
        return Error::invalid("resample: conversion factor out of range");
    m_factor = factor;
    m_channels = channels;
    m_step = std::uint32_t(step);
    m_maxOut = int(std::trunc(factor * kPassInput));

    // The longest pass, started from the largest position a pass can start at, must read its
    // last right-hand neighbour inside the pass's input and leave the history in front of the
    // next write position.
    std::int64_t limit = passLimit();
    std::int64_t startMax = (std::int64_t(kGuard + 1) << kPhaseBits) - 1;
    std::int64_t lastIndex = (startMax + (limit - 1) * std::int64_t(m_step)) >> kPhaseBits;
    std::int64_t advance = ((startMax + limit * std::int64_t(m_step)) >> kPhaseBits) - kGuard;
    if (limit < 1 || lastIndex + 1 >= kPassInput || advance > kPassInput - kGuard) {
        release();
        return Error::invalid("resample: conversion factor out of range");
    }

    m_inBuf.assign(std::size_t(channels), std::vector<std::int16_t>(kBufferSamples, 0));
    m_outBuf.assign(std::size_t(channels), std::vector<std::int16_t>(std::size_t(m_maxOut), 0));
    m_first = true;
    return {};
}

int RateConverter::passLimit() const
{
    // A pass stops short of the buffer's end by the output of 20 input samples.
    return m_maxOut - int(std::trunc(m_factor * 20));
}

int RateConverter::convert(int& inputFrames, int wantFrames, std::int16_t const* input, std::int16_t* output)
{
    int given = std::max(inputFrames, 0);
    inputFrames = 0;
    if (m_channels == 0 || wantFrames < 0)
        return -1;
    if (m_first)
        m_time = std::uint32_t(kGuard) << kPhaseBits;

    auto const channels = std::size_t(m_channels);
    int const passMax = passLimit();
    int produced = 0;
    int consumed = 0;
    int read = 0;          // frames of `input` copied into the buffers so far
    int writePos = kGuard; // every call starts its block right behind the history

    while (produced < wantFrames) {
        // Read: top the buffers up with the next frames of the block, and hold the block's last
        // sample beyond its end so that no pass reads anything else.
        int take = std::min(kPassInput - writePos, given - read);
        for (std::size_t ch = 0; ch < channels; ++ch) {
            std::int16_t* x = m_inBuf[ch].data();
            for (int j = 0; j < take; ++j)
                x[writePos + j] = input[std::size_t(read + j) * channels + ch];
            int filled = writePos + take;
            if (filled < kPassInput)
                std::fill(x + filled, x + kPassInput, x[filled - 1]);
        }
        read += take;

        int k = std::min(wantFrames - produced, passMax);
        std::uint32_t const before = m_time;
        std::uint32_t after = before;
        for (std::size_t ch = 0; ch < channels; ++ch) {
            std::int16_t const* x = m_inBuf[ch].data();
            std::int16_t* y = m_outBuf[ch].data();
            std::uint32_t t = before;
            for (int j = 0; j < k; ++j) {
                y[j] = interpolate(x, t);
                t += m_step;
            }
            after = t;
        }
        int used = int((after >> kPhaseBits) - (before >> kPhaseBits));
        m_time = after - std::uint32_t(used) * kPhaseOne;
        for (std::size_t ch = 0; ch < channels; ++ch) {
            std::int16_t* x = m_inBuf[ch].data();
            std::memmove(x, x + used, std::size_t(kPassInput - used) * sizeof *x);
        }
        writePos = kPassInput - used;
        consumed += used;

        if (k > m_maxOut) {
            std::fprintf(stderr, "resample: %s \n\n", "Output array overflow");
            inputFrames = std::min(consumed, given);
            return -1;
        }
        for (int j = 0; j < k; ++j)
            for (std::size_t ch = 0; ch < channels; ++ch)
                output[std::size_t(produced + j) * channels + ch] = m_outBuf[ch][std::size_t(j)];
        produced += k;
    }

    m_first = false;
    // Frames the interpolation ran past the block's end (held samples) were not given, so they
    // do not count as consumed.
    inputFrames = std::min(consumed, given);
    return wantFrames;
}

void RateConverter::release()
{
    m_inBuf.clear();
    m_outBuf.clear();
    m_channels = 0;
    m_maxOut = 0;
    m_time = 0;
    m_first = true;
}

}
