#include "audio/resample/RateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace zd;

namespace {

// Interleaved stereo frames from separate left and right sample lists.
std::vector<std::int16_t> interleave(std::vector<std::int16_t> const& left, std::vector<std::int16_t> const& right)
{
    std::vector<std::int16_t> frames;
    for (std::size_t i = 0; i < left.size(); ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    return frames;
}

std::vector<std::int16_t> randomSamples(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::int16_t> samples(count);
    for (auto& s : samples)
        s = std::int16_t(sample(random));
    return samples;
}

// The linear interpolation of the converter, written directly from its definition.
std::int16_t expectedAt(std::vector<std::int16_t> const& x, std::uint64_t position)
{
    std::size_t i = position >> 15;
    std::int64_t f = position & 0x7FFF;
    std::int64_t next = i + 1 < x.size() ? x[i + 1] : x.back();
    return std::int16_t((f * next + (32768 - f) * x[i] + 16384) >> 15);
}

}

TEST(RateConverter, DoubleRateGivesSamplesAndRoundedMidpoints)
{
    audio::RateConverter converter;
    ASSERT_TRUE(converter.setup(2.0, 2));
    EXPECT_EQ(converter.step(), 16384u);

    auto input = interleave({ 100, 200, 301, -5 }, { 0, 0, 0, 0 });
    std::vector<std::int16_t> output(8 * 2);
    int frames = 4;
    ASSERT_EQ(converter.convert(frames, 8, input.data(), output.data()), 8);
    EXPECT_EQ(frames, 4);
    // 100, midpoint 150, 200, midpoint 250.5 rounded half up, 301, 148 (148.0), -5.
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < output.size(); i += 2)
        left.push_back(output[i]);
    EXPECT_EQ(left, (std::vector<std::int16_t> { 100, 150, 200, 251, 301, 148, -5, -5 }));
}

TEST(RateConverter, OneCallOf48000FramesAdvancesExactlyAndCarriesItsFraction)
{
    audio::RateConverter converter;
    ASSERT_TRUE(converter.setup(44100.0 / 48000.0, 2));
    EXPECT_EQ(converter.step(), 35666u);

    auto first = randomSamples(48000 * 2, 1);
    std::vector<std::int16_t> output(44100 * 2);
    int frames = 48000;
    ASSERT_EQ(converter.convert(frames, 44100, first.data(), output.data()), 44100);
    EXPECT_EQ(frames, 48000);
    // 44100 × 35666 = 48000 × 32768 + 6600: the fraction left for the next call.
    EXPECT_EQ(converter.time(), (10u << 15) + 6600u);

    // The next call starts on its block's first sample at that fraction.
    std::vector<std::int16_t> second(48000 * 2);
    for (std::size_t i = 0; i < second.size(); i += 2) {
        second[i] = std::int16_t(i);
        second[i + 1] = std::int16_t(-std::int64_t(i));
    }
    frames = 48000;
    ASSERT_EQ(converter.convert(frames, 44100, second.data(), output.data()), 44100);
    // Left: x[0] = 0, x[1] = 2, fraction 6600: (6600 × 2 + 16384) >> 15 = 0; the second output
    // lies at 35666 + 6600 = 42266: x[1] = 2, x[2] = 4, fraction 9498: (9498 × 4 + 23270 × 2 + 16384) >> 15 = 3.
    EXPECT_EQ(output[0], 0);
    EXPECT_EQ(output[2], 3);
    EXPECT_EQ(output[3], -3);
}

TEST(RateConverter, PassesWithinOneCallMatchTheInterpolationEverywhere)
{
    // Several passes per call at each rate: any slip of the position or the history between
    // passes shows up as a wrong sample. The last output of a call may interpolate towards the
    // held last sample, so it is left out.
    for (int rate : { 8000, 11025, 22050, 32000, 48000 }) {
        SCOPED_TRACE(rate);
        double factor = 44100.0 / rate;
        audio::RateConverter converter;
        ASSERT_TRUE(converter.setup(factor, 2));
        auto left = randomSamples(std::size_t(rate), unsigned(rate));
        auto right = randomSamples(std::size_t(rate), unsigned(rate) + 1);
        auto input = interleave(left, right);
        std::vector<std::int16_t> output(44100 * 2);
        int frames = rate;
        ASSERT_EQ(converter.convert(frames, 44100, input.data(), output.data()), 44100);
        EXPECT_NEAR(frames, rate, 1);

        int wrong = 0;
        for (std::uint64_t j = 0; j + 1 < 44100; ++j) {
            std::uint64_t position = j * converter.step();
            if ((position >> 15) + 1 >= std::uint64_t(rate))
                break;
            wrong += output[2 * j] != expectedAt(left, position);
            wrong += output[2 * j + 1] != expectedAt(right, position);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(RateConverter, SeamsBetweenCallsFollowTheSourceAtDoubleRate)
{
    // Three seconds of 22050 Hz in three calls: every output sample but the last of each call
    // (which meets the held end of its block) equals the sample or midpoint of the whole source.
    audio::RateConverter converter;
    ASSERT_TRUE(converter.setup(2.0, 2));
    auto left = randomSamples(3 * 22050, 7);
    auto input = interleave(left, left);
    for (int second = 0; second < 3; ++second) {
        std::vector<std::int16_t> output(44100 * 2);
        int frames = 22050;
        ASSERT_EQ(converter.convert(frames, 44100, input.data() + second * 22050 * 2, output.data()), 44100);
        ASSERT_EQ(frames, 22050);
        for (std::uint64_t j = 0; j + 1 < 44100; ++j)
            ASSERT_EQ(output[2 * j], expectedAt(left, (second * 22050ull << 15) + j * 16384)) << second << ":" << j;
    }
}

TEST(RateConverter, LastPartialSecondGivesTheRoundedCount)
{
    audio::RateConverter converter;
    ASSERT_TRUE(converter.setup(44100.0 / 22050.0, 2));
    auto input = randomSamples(100 * 2, 3);
    int want = int(std::trunc(100 * converter.factor() + 0.5));
    ASSERT_EQ(want, 200);
    std::vector<std::int16_t> output(std::size_t(want) * 2);
    int frames = 100;
    EXPECT_EQ(converter.convert(frames, want, input.data(), output.data()), 200);
    EXPECT_EQ(frames, 100);
}

TEST(RateConverter, ChannelsStayIndependent)
{
    audio::RateConverter converter;
    ASSERT_TRUE(converter.setup(44100.0 / 32000.0, 2));
    std::vector<std::int16_t> silence(32000, 0);
    std::vector<std::int16_t> tone(32000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(30000 * std::sin(2 * M_PI * 1000 * double(i) / 32000));
    auto input = interleave(silence, tone);
    std::vector<std::int16_t> output(44100 * 2);
    int frames = 32000;
    ASSERT_EQ(converter.convert(frames, 44100, input.data(), output.data()), 44100);
    int loudest = 0;
    for (std::size_t i = 0; i < output.size(); i += 2) {
        ASSERT_EQ(output[i], 0) << i / 2;
        loudest = std::max(loudest, std::abs(int(output[i + 1])));
    }
    EXPECT_GT(loudest, 29000);
}

TEST(RateConverter, FullScaleInputNeverLeavesTheNeighbours)
{
    // Alternating extremes: every output lies between its two neighbours, so clamping never
    // changes a valid sample.
    audio::RateConverter converter;
    ASSERT_TRUE(converter.setup(44100.0 / 24000.0, 1));
    std::vector<std::int16_t> input(24000);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = i % 2 ? 32767 : -32768;
    std::vector<std::int16_t> output(44100);
    int frames = 24000;
    ASSERT_EQ(converter.convert(frames, 44100, input.data(), output.data()), 44100);
    for (std::uint64_t j = 0; j + 1 < 44100; ++j) {
        std::uint64_t position = j * converter.step();
        std::size_t i = position >> 15;
        if (i + 1 >= input.size())
            break;
        ASSERT_GE(output[j], std::min(input[i], input[i + 1]));
        ASSERT_LE(output[j], std::max(input[i], input[i + 1]));
    }
}

TEST(RateConverter, RefusesFactorsAndChannelCountsItCannotServe)
{
    struct Case {
        double factor;
        int channels;
    };
    for (auto [factor, channels] : { Case { 0.0, 2 }, Case { -1.0, 2 }, Case { NAN, 2 }, Case { INFINITY, 2 },
             Case { 1e-6, 2 }, Case { 1e7, 2 }, Case { 2.0, 0 }, Case { 2.0, 9 } }) {
        audio::RateConverter converter;
        EXPECT_FALSE(converter.setup(factor, channels)) << factor << " " << channels;
        int frames = 0;
        EXPECT_EQ(converter.convert(frames, 10, nullptr, nullptr), -1);
    }
    // Every sample rate of MPEG audio and common WAV rates are served.
    for (int rate : { 4000, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 48000, 88200, 96000, 192000 }) {
        audio::RateConverter converter;
        EXPECT_TRUE(converter.setup(44100.0 / rate, 2)) << rate;
    }
}

TEST(RateConverter, SetupStartsOverFromSilence)
{
    audio::RateConverter converter;
    ASSERT_TRUE(converter.setup(2.0, 1));
    std::vector<std::int16_t> loud(100, 20000);
    std::vector<std::int16_t> output(200);
    int frames = 100;
    ASSERT_EQ(converter.convert(frames, 200, loud.data(), output.data()), 200);

    ASSERT_TRUE(converter.setup(2.0, 1));
    std::vector<std::int16_t> quiet { 10, 20 };
    frames = 2;
    ASSERT_EQ(converter.convert(frames, 3, quiet.data(), output.data()), 3);
    EXPECT_EQ(output[0], 10);
    EXPECT_EQ(output[1], 15);
    EXPECT_EQ(output[2], 20);
}
