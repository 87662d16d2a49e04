/*
 * Tests the peak-normalization helpers. skipGainFor decides from a peak and NormalizeOptions
 * whether a track keeps its level, and gainFor gives the factor that scales that peak to 0.97 of
 * 32767. PeakSearch gathers the largest magnitude over runs of samples, and applyGain scales
 * samples in place with rounding and clamping.
 */
#include "audio/normalize/Normalization.h"

#include <gtest/gtest.h>

using namespace zd;

TEST(Normalization, DecisionAndGainAtTheDefaults)
{
    audio::NormalizeOptions defaults;
    struct Case {
        int peak;
        bool skip;
        double gain;
    };
    // Each limit is checked from both sides: 29489 and 32440 lie just outside the skipped range
    // and get a gain. A full-scale peak of 32767 still gets 0.97, which turns its level down.
    Case const cases[] = {
        { 16384, false, 0.97 * 32767 / 16384 }, // about 1.94
        { 31000, true, 0 },                     // within 90..99 percent
        { 29490, true, 0 },                     // the lower limit itself
        { 29489, false, 0.97 * 32767 / 29489 },
        { 32439, true, 0 },                     // the upper limit itself
        { 32440, false, 0.97 * 32767 / 32440 },
        { 32767, false, 0.97 },                 // a clipped master
    };
    for (auto const& c : cases) {
        EXPECT_EQ(audio::skipGainFor(c.peak, defaults), c.skip) << c.peak;
        if (!c.skip) {
            EXPECT_NEAR(audio::gainFor(c.peak, defaults), c.gain, 1e-12) << c.peak;
        }
    }
}

TEST(Normalization, LimitsAndTheAdvanceSwitch)
{
    // Limits are percents of 32767, truncated. One percent is 327.67, so 327 is the lowest peak
    // skipped and 326 still gets a gain. At the defaults the same rule gives 32767 × 0.90 =
    // 29490.3, so 29490 is the lower limit.
    audio::NormalizeOptions wide { true, 97, 100, 1 };
    EXPECT_FALSE(audio::skipGainFor(326, wide));
    EXPECT_TRUE(audio::skipGainFor(327, wide));
    EXPECT_TRUE(audio::skipGainFor(32767, wide));

    // With the first field false, every peak is skipped, even 16384, which gets a gain at the
    // defaults.
    audio::NormalizeOptions never { false, 97, 99, 90 };
    EXPECT_TRUE(audio::skipGainFor(16384, never));
    EXPECT_TRUE(audio::skipGainFor(32767, never));
}

TEST(Normalization, PeakOfSilenceAndOfTheMostNegativeSample)
{
    struct Case {
        std::vector<std::int16_t> samples;
        int peak;
    };
    // Empty and silent input report 32767 rather than 0. -32768 also counts as 32767, so the peak
    // never exceeds the int16 range.
    Case const cases[] = {
        { {}, 32767 },
        { { 0, 0, 0 }, 32767 },
        { { -32768, 5 }, 32767 },
        { { -300, 200 }, 300 },
        { { 300, -200 }, 300 },
        { { 32767 }, 32767 },
    };
    for (auto const& c : cases) {
        audio::PeakSearch search;
        search.add(c.samples.data(), c.samples.size());
        EXPECT_EQ(search.peak(), c.peak);
    }
}

TEST(Normalization, GainRoundsTowardZeroAfterAddingAHalf)
{
    // The gain is about 1.94. 16384 gives 31783.99 + 0.5, truncated to 31784, and -16384 gives
    // -31783.49, truncated to -31783. 1 and -1 become 2 and -1, and both extremes clamp to 32767
    // and -32768.
    std::vector<std::int16_t> samples { 16384, -16384, 1, -1, 0, 32767, -32768 };
    audio::applyGain(samples.data(), samples.size(), 0.97 * 32767 / 16384);
    EXPECT_EQ(samples, (std::vector<std::int16_t> { 31784, -31783, 2, -1, 0, 32767, -32768 }));
}
