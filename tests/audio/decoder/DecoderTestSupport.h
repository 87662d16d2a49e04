#pragma once

// Decoding helpers of the decoder tests: whole files through our decoder and through libmpg123,
// and the difference figures of ISO/IEC 11172-4.

#include "audio/decoder/FileDecoder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zd::test {

struct Decoded {
    std::vector<std::int16_t> samples;
    int channels { 0 };
    int rate { 0 };
    std::int64_t frames { 0 };
    std::string error;
};

inline Decoded decodeWithOurs(std::filesystem::path const& path, audio::FileDecodeOptions options = {})
{
    Decoded out;
    auto summary = audio::decodeMpegFile(path, options, [&](std::span<std::uint8_t const> pcm) -> Status {
        std::size_t old = out.samples.size();
        out.samples.resize(old + pcm.size() / 2);
        std::memcpy(out.samples.data() + old, pcm.data(), pcm.size() / 2 * 2);
        return {};
    });
    if (!summary) {
        out.error = summary.error().text;
        return out;
    }
    out.channels = summary->info.channels;
    out.rate = summary->info.sampleRate;
    out.frames = summary->frames;
    return out;
}

// Differences on the 16-bit scale over the common length.
struct Difference {
    double rms { 0 };
    double maxAbs { 0 };
    std::size_t compared { 0 };
};

template<typename A, typename B>
Difference compareSamples(A const& ours, B const& reference, std::size_t skip = 0)
{
    Difference d;
    std::size_t n = std::min(ours.size(), reference.size());
    double sum = 0;
    for (std::size_t i = skip; i < n; ++i) {
        double e = static_cast<double>(ours[i]) - static_cast<double>(reference[i]);
        sum += e * e;
        d.maxAbs = std::max(d.maxAbs, std::abs(e));
    }
    d.compared = n > skip ? n - skip : 0;
    d.rms = d.compared ? std::sqrt(sum / static_cast<double>(d.compared)) : 0;
    return d;
}

// ISO/IEC 11172-4 "limited accuracy": RMS of the difference below 2^-11 / sqrt(12) of full scale
// (the 16-bit scale's full scale is 32768), any maximum; "full accuracy" also needs the RMS below
// 2^-15 / sqrt(12) and a maximum of at most 2^-14.
inline double limitedAccuracyRms() { return 32768.0 * std::pow(2.0, -11) / std::sqrt(12.0); }
inline double fullAccuracyRms() { return 32768.0 * std::pow(2.0, -15) / std::sqrt(12.0); }

inline std::vector<std::int16_t> readPcm16(std::filesystem::path const& path)
{
    std::vector<std::int16_t> samples;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return samples;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    samples.resize(static_cast<std::size_t>(size / 2));
    std::size_t got = std::fread(samples.data(), 2, samples.size(), f);
    samples.resize(got);
    std::fclose(f);
    return samples;
}

}

#ifdef ZD_HAVE_LIBMPG123
#include <mpg123.h>

namespace zd::test {

// libmpg123's decoding of the whole file to float, put on the 16-bit scale; no gapless trimming.
inline std::vector<double> decodeWithLibmpg123(std::filesystem::path const& path, int* channels = nullptr, int* rate = nullptr)
{
    std::vector<double> samples;
    static bool initialised = [] { mpg123_init(); return true; }();
    (void)initialised;
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle)
        return samples;
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    for (long r : { 8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L })
        mpg123_format(handle, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        mpg123_delete(handle);
        return samples;
    }
    long r = 0;
    int ch = 0;
    int encoding = 0;
    mpg123_getformat(handle, &r, &ch, &encoding);
    if (channels)
        *channels = ch;
    if (rate)
        *rate = static_cast<int>(r);
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        std::size_t done = 0;
        int status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        float const* f = reinterpret_cast<float const*>(buffer.data());
        for (std::size_t i = 0; i < done / sizeof(float); ++i)
            samples.push_back(static_cast<double>(f[i]) * 32768.0);
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
            break;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return samples;
}

}
#endif
