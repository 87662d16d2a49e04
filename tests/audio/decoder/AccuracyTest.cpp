// Accuracy of the decoder against independent references: the ISO/IEC 11172-4 conformance
// streams with their reference output, and libmpg123 on files made by Debian's encoders.
// Figures are printed per stream, so a run documents the accuracy per layer and version.

#include "DecoderTestSupport.h"
#include "EncodedFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace zd;

namespace {

void report(std::string const& name, test::Difference const& d)
{
    std::printf("  %-34s rms %.3f  max %.0f  (%zu values)\n", name.c_str(), d.rms, d.maxAbs, d.compared);
}

}

// The conformance streams' .pcm files are the ISO reference decoder's output, rounded. Our
// decoder truncates toward zero (at most one step away from the rounded value) and synthesizes
// all 32 subbands, so every stream is within limited accuracy and, apart from the few values
// bounded below, within one step of the reference. Layer I fl6 and the MPEG-2 noise stream have
// most of their energy in the top subband: leaving it out put them two orders of magnitude
// outside the bound.
TEST(DecoderAccuracy, ConformanceStreamsWithinLimitedAccuracy)
{
    auto dir = test::sharedDir() / "mp3-conformance";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no conformance streams beside the checkout (" << dir << ")";
    double const limited = test::limitedAccuracyRms();
    struct Case {
        char const* stream;
        double maxRms;
        double maxAbs;
        std::size_t offset = 0; // values of our output before the reference's first value
    };
    Case const cases[] = {
        { "l1-fl1", limited, 1 }, { "l1-fl2", limited, 1 }, { "l1-fl3", limited, 1 }, { "l1-fl4", limited, 1 },
        { "l1-fl5", limited, 1 }, { "l1-fl6", limited, 1 }, { "l1-fl7", limited, 1 }, { "l1-fl8", limited, 1 },
        { "l2-fl10", limited, 1 }, { "l2-fl11", limited, 1 }, { "l2-fl12", limited, 1 }, { "l2-fl13", limited, 1 },
        { "l2-fl14", limited, 1 }, { "l2-fl15", limited, 1 }, { "l2-fl16", limited, 1 }, { "l2-test32", limited, 1 },
        { "l3-compl", limited, 1 }, { "l3-he_32khz", limited, 1 }, { "l3-he_44khz", limited, 1 }, { "l3-he_48khz", limited, 1 },
        { "l3-he_free", limited, 1 }, { "l3-hecommon", limited, 1 }, { "l3-si", limited, 1 }, { "l3-si_block", limited, 1 },
        { "l3-si_huff", limited, 1 }, { "l3-sin1k0db", limited, 1, 4608 }, { "M2L3_bitrate_16_all", limited, 1 },
        { "M2L3_bitrate_22_all", limited, 1 }, { "M2L3_bitrate_24_all", limited, 1 }, { "M2L3_compl24", limited, 1 },
        { "M2L3_noise", limited, 1 },
    };
    std::printf("conformance streams (difference to the reference output, 16-bit steps):\n");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stream);
        auto ours = test::decodeWithOurs(dir / (std::string(c.stream) + ".bit"));
        ASSERT_TRUE(ours.error.empty()) << ours.error;
        auto reference = test::readPcm16(dir / (std::string(c.stream) + ".pcm"));
        // The reference output of l3-sin1k0db starts two frames into the stream.
        std::vector<std::int16_t> aligned(ours.samples.begin() + static_cast<std::ptrdiff_t>(std::min(c.offset, ours.samples.size())), ours.samples.end());
        auto d = test::compareSamples(aligned, reference);
        report(c.stream, d);
        EXPECT_GT(d.compared, 10000u);
        EXPECT_LT(d.rms, c.maxRms);
        EXPECT_LE(d.maxAbs, c.maxAbs);
    }
}

// Robustness streams: illegal and damaged encodings. The decoder must survive all of them (the
// sanitizer build checks every access) and end each stream by itself.
TEST(DecoderAccuracy, RobustnessStreamsDecodeSafely)
{
    auto dir = test::sharedDir() / "mp3-conformance" / "robustness";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no robustness streams beside the checkout";
    int files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".pcm")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        auto ours = test::decodeWithOurs(entry.path());
        (void)ours;
        ++files;
    }
    EXPECT_GT(files, 0);
}

#ifdef ZD_HAVE_LIBMPG123

// Encoded fixtures of every Layer III sample rate and channel mode, VBR with a Xing frame, free
// format, CRC, and Layer II of MPEG-1 and MPEG-2, each compared with libmpg123's float output
// from the first frame on. Besides the RMS bound of ISO/IEC 11172-4, every value must lie within
// two steps of the reference: truncation moves a value by less than one, so anything more is a
// decoding fault (the short blocks of the tremolo's attacks once lost lines there by dozens of
// steps, well inside the RMS bound).
TEST(DecoderAccuracy, EncodedFilesMatchLibmpg123)
{
    ZD_REQUIRE_PROGRAM("sox");
    ZD_REQUIRE_PROGRAM("lame");
    ZD_REQUIRE_PROGRAM("twolame");
    struct Case {
        char const* name;
        char const* tool;
        std::string options;
        int rate;
        int channels;
        double maxAbs = 2;
    };
    Case const cases[] = {
        { "m1_44_joint.mp3", "lame", "--quiet --resample 44.1 -m j -b 128", 44100, 2 },
        { "m1_48_stereo_crc.mp3", "lame", "--quiet --resample 48 -m s -b 192 -p", 48000, 2 },
        { "m1_32_dual.mp3", "lame", "--quiet --resample 32 -m d -b 128", 32000, 2 },
        { "m1_44_ms_forced.mp3", "lame", "--quiet --resample 44.1 -m f -b 96", 44100, 2 },
        { "m1_44_vbr.mp3", "lame", "--quiet --resample 44.1 -V 2", 44100, 2 },
        { "m1_44_free.mp3", "lame", "--quiet --resample 44.1 --freeformat -b 200 -t", 44100, 2 },
        { "m2_22_mono.mp3", "lame", "--quiet --resample 22.05 -m m -b 48", 22050, 1 },
        { "m2_24_joint.mp3", "lame", "--quiet --resample 24 -m j -b 64", 24000, 2 },
        { "m2_16_joint.mp3", "lame", "--quiet --resample 16 -m j -b 32", 16000, 2 },
        { "m25_11_joint.mp3", "lame", "--quiet --resample 11.025 -m j -b 24", 11025, 2 },
        { "m25_12_mono.mp3", "lame", "--quiet --resample 12 -m m -b 24", 12000, 1 },
        // At 8 kHz the top subband (3875-4000 Hz) carries some of the coding noise: without it
        // single values differed by up to 25 steps.
        { "m25_8_mono.mp3", "lame", "--quiet --resample 8 -m m -b 16", 8000, 1 },
        { "l2_m1_joint.mp2", "twolame", "--quiet -m j -b 192", 44100, 2 },
        { "l2_m1_mono_crc.mp2", "twolame", "--quiet -m m -b 96 -p", 48000, 1 },
        { "l2_m2_stereo.mp2", "twolame", "--quiet -m s -b 96", 24000, 2 },
    };
    double const limited = test::limitedAccuracyRms();
    std::printf("encoded files (difference to libmpg123, 16-bit steps):\n");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Signals with transients and two tones, so that short blocks and stereo tools occur.
        std::string synth = c.channels == 2 ? "sine 440 sine 3100 vol 0.6 tremolo 8 90" : "sine 440 vol 0.6 tremolo 8 90";
        auto path = test::encode(c.name, c.tool, c.options, test::signalWav(c.rate, c.channels, 0.6, synth));
        ASSERT_FALSE(path.empty());
        auto ours = test::decodeWithOurs(path);
        ASSERT_TRUE(ours.error.empty()) << ours.error;
        int channels = 0;
        int rate = 0;
        auto reference = test::decodeWithLibmpg123(path, &channels, &rate);
        EXPECT_EQ(ours.channels, channels);
        EXPECT_EQ(ours.rate, rate);
        auto d = test::compareSamples(ours.samples, reference);
        report(c.name, d);
        EXPECT_GT(d.compared, static_cast<std::size_t>(c.rate * c.channels / 4));
        EXPECT_LT(d.rms, limited);
        EXPECT_LE(d.maxAbs, c.maxAbs);
    }
}

#endif
