#include "audio/decoder/FileDecoder.h"
#include "audio/feed/Mp3Feeds.h"
#include "audio/normalize/NormalizePass.h"
#include "support/Run.h"
#include "FeedReports.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>
#include <cstring>
#include <future>

using namespace zd;
using namespace std::chrono_literals;

namespace {

class Mp3Feed : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::haveProgram("lame") || !test::haveProgram("sox"))
            GTEST_SKIP() << "lame and sox make the MP3 fixtures; not installed";
    }

    // A sine MP3 of `seconds` at `rate` with `channels` channels.
    std::filesystem::path mp3(std::string const& name, int rate, int channels, double seconds)
    {
        auto wav = dir / (name + ".wav");
        auto out = dir / (name + ".mp3");
        std::string kHz = std::to_string(rate / 1000.0);
        auto made = test::runCommand("sox -R -D -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -n -b 16 "
            + test::shellQuote(wav.string()) + " synth " + std::to_string(seconds) + " sine 440 vol 0.5 && lame --quiet --resample "
            + kHz + " -b 64 " + (channels == 1 ? "-m m " : "") + test::shellQuote(wav.string()) + " " + test::shellQuote(out.string()));
        EXPECT_EQ(made.exitStatus, 0) << made.output;
        return out;
    }

    std::vector<std::int16_t> decoded(std::filesystem::path const& path)
    {
        std::vector<std::int16_t> samples;
        auto summary = audio::decodeMpegFile(path, {}, [&](std::span<std::uint8_t const> pcm) {
            auto const* values = reinterpret_cast<std::int16_t const*>(pcm.data());
            samples.insert(samples.end(), values, values + pcm.size() / 2);
            return Status {};
        });
        EXPECT_TRUE(summary.ok());
        return samples;
    }

    std::vector<std::unique_ptr<audio::PcmBlock>> drain() { return test::drainQueue(queue); }

    test::TempDir dir;
    audio::PcmQueue queue;
    core::Event stop;
    test::FeedReports reports;
    audio::FeedTarget target { queue, stop, reports };
};

}

TEST_F(Mp3Feed, CdRateStereoIsQueuedAsDecoded)
{
    auto path = mp3("cd", 44100, 2, 2.5);
    auto reference = decoded(path);
    ASSERT_EQ(audio::burnFeedMp3(path, {}, target, 409600), audio::FeedResult::Done);
    auto blocks = drain();
    ASSERT_EQ(blocks.size(), reference.size() / audio::kCdSecondSamples + 1);
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        EXPECT_EQ(blocks[i]->kind, audio::BlockKind::Audio);
    EXPECT_EQ(blocks.back()->kind, audio::BlockKind::TrackEnd);
    std::vector<std::int16_t> fed;
    for (auto const& block : blocks)
        fed.insert(fed.end(), block->samples.begin(), block->samples.end());
    ASSERT_GE(fed.size(), reference.size());
    EXPECT_EQ(0, std::memcmp(fed.data(), reference.data(), reference.size() * 2)) << "block data equal the decoder's output";
    EXPECT_TRUE(std::all_of(fed.begin() + static_cast<std::ptrdiff_t>(reference.size()), fed.end(), [](auto s) { return s == 0; }));
}

TEST_F(Mp3Feed, HalfRateMonoBecomesCdStereoWithEqualChannels)
{
    auto path = mp3("mono", 22050, 1, 2.2);
    auto reference = decoded(path); // 22050 Hz, one channel
    ASSERT_EQ(audio::burnFeedMp3(path, {}, target, 409600), audio::FeedResult::Done);
    auto blocks = drain();
    ASSERT_EQ(blocks.size(), reference.size() / 22050 + 1);
    for (auto const& block : blocks) {
        for (std::size_t i = 0; i < block->samples.size(); i += 2)
            ASSERT_EQ(block->samples[i], block->samples[i + 1]);
    }
}

TEST_F(Mp3Feed, ExactSecondsGiveOneBlockLessInTheBurnFeed)
{
    // Layer II at 48 kHz and 192 kbit/s has frames of 576 bytes and 1152 samples: 500 frames
    // are exactly 12 seconds.
    if (!test::haveProgram("twolame"))
        GTEST_SKIP() << "twolame makes the Layer II fixture; not installed";
    auto wav = dir / "l2.wav";
    auto mp2 = dir / "l2.mp2";
    ASSERT_EQ(test::runCommand("sox -R -D -r 48000 -c 2 -n -b 16 " + wav.string() + " synth 13 sine 440 vol 0.5 && twolame --quiet -b 192 "
                  + wav.string() + " " + mp2.string()).exitStatus, 0);
    std::string bytes = test::readFile(mp2);
    ASSERT_GE(bytes.size(), 500u * 576);
    auto exact = dir.write("exact.mp2", bytes.substr(0, 500 * 576));

    ASSERT_EQ(audio::burnFeedMp3(exact, {}, target, 409600), audio::FeedResult::Done);
    auto burn = drain();
    ASSERT_EQ(burn.size(), 12u);
    EXPECT_EQ(burn[10]->kind, audio::BlockKind::Audio);
    EXPECT_EQ(burn[11]->kind, audio::BlockKind::TrackEnd);
    EXPECT_NE(burn[11]->samples[audio::kCdSecondSamples - 2], 0) << "the burn feed's last block is full of audio";

    ASSERT_EQ(audio::playerFeedMp3(exact, 0, target, 409600), audio::FeedResult::Done);
    auto player = drain();
    ASSERT_EQ(player.size(), 13u);
    EXPECT_EQ(player[11]->kind, audio::BlockKind::Audio);
    EXPECT_EQ(player[12]->kind, audio::BlockKind::TrackEnd);
    EXPECT_TRUE(std::all_of(player[12]->samples.begin(), player[12]->samples.end(), [](auto s) { return s == 0; }));
}

TEST_F(Mp3Feed, PlayerStartsPartWayIn)
{
    auto path = mp3("long", 44100, 2, 30);
    auto reference = decoded(path);
    ASSERT_EQ(audio::playerFeedMp3(path, 20 * 176400, target, 409600), audio::FeedResult::Done);
    auto blocks = drain();
    // Whole frames before second 20 are passed over: 766 frames of 1152 samples.
    std::size_t skippedSamples = 766 * 1152 * 2;
    std::size_t remaining = reference.size() - skippedSamples;
    EXPECT_EQ(blocks.size(), remaining / audio::kCdSecondSamples + 1);
    // The first frames after the skip lack their bit reservoir and the filters' history; from
    // the sixth frame on the audio is the full decode's.
    std::size_t from = 5 * 1152 * 2;
    EXPECT_EQ(0, std::memcmp(blocks[0]->samples.data() + from, reference.data() + skippedSamples + from, 20000));
}

TEST_F(Mp3Feed, FailuresAndStop)
{
    auto missing = dir / "gone.mp3";
    EXPECT_EQ(audio::burnFeedMp3(missing, {}, target, 409600), audio::FeedResult::Failed);
    ASSERT_EQ(reports.failures.size(), 1u);
    EXPECT_EQ(reports.failures[0], "Can't open file " + missing.string() + ".");
    EXPECT_TRUE(stop.isSet());

    stop.reset();
    reports.failures.clear();
    auto garbage = dir.write("garbage.mp3", std::string(500000, 'x'));
    EXPECT_EQ(audio::burnFeedMp3(garbage, {}, target, 409600), audio::FeedResult::Failed);
    EXPECT_EQ(reports.failures.at(0), "No MPEG audio stream was found. (File: " + garbage.string() + ")\n");
    stop.reset();
    EXPECT_EQ(audio::playerFeedMp3(garbage, 0, target, 409600), audio::FeedResult::Failed);
    EXPECT_EQ(reports.failures.at(1), "Error while Initializing MPEG decorder.");

    // A truncated file ends cleanly with the audio it has.
    stop.reset();
    auto path = mp3("cut", 44100, 2, 3);
    std::string bytes = test::readFile(path);
    auto cut = dir.write("cut-short.mp3", bytes.substr(0, bytes.size() / 2 + 17));
    EXPECT_EQ(audio::burnFeedMp3(cut, {}, target, 409600), audio::FeedResult::Done);
    auto blocks = drain();
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.back()->kind, audio::BlockKind::TrackEnd);

    // Stop while waiting for room.
    for (std::size_t i = 0; i < audio::PcmQueue::kCapacity; ++i)
        queue.push(audio::PcmBlock::make(audio::BlockKind::Audio));
    auto feeding = std::async(std::launch::async, [&] { return audio::burnFeedMp3(path, {}, target, 409600); });
    EXPECT_EQ(feeding.wait_for(200ms), std::future_status::timeout);
    stop.set();
    ASSERT_EQ(feeding.wait_for(5s), std::future_status::ready) << "the feed wakes at once, not after its second";
    EXPECT_EQ(feeding.get(), audio::FeedResult::Stopped);
}

TEST_F(Mp3Feed, NormalizationPassScansWhatIsNotKnown)
{
    auto song = mp3("song", 44100, 2, 2);
    auto wav = dir.write("w.wav", test::wavBytes(44100, 2, std::vector<std::int16_t>(1000, 16384)));
    std::vector<audio::NormalizeTrack> tracks {
        { song, 0, false, false },
        { wav, 0, false, false },
        { wav, 12000, false, true },  // recorded: not scanned again
        { wav, 0, false, true },      // recorded without a peak: scanned after all
    };
    audio::NormalizeOptions options;
    std::uint64_t done = 0;
    ASSERT_EQ(audio::normalizePass(tracks, options, done, stop, reports, 409600), audio::FeedResult::Done);
    EXPECT_GT(tracks[0].peak, 14000); // a sine at half scale
    EXPECT_LT(tracks[0].peak, 19000);
    EXPECT_FALSE(tracks[0].skipGain);
    EXPECT_EQ(tracks[1].peak, 16384);
    EXPECT_EQ(tracks[2].peak, 12000);
    EXPECT_EQ(tracks[3].peak, 16384);
    EXPECT_NEAR(audio::trackGain(tracks[1], true, options).gain, 0.97 * 32767 / 16384, 1e-12);
    EXPECT_FALSE(audio::trackGain(tracks[1], false, options).apply);
    EXPECT_GT(done, 0u);
}

TEST_F(Mp3Feed, RateChangeMidStreamKeepsTheFirstRate)
{
    // Two files joined: 44100 Hz frames, then 22050 Hz frames. The converter stays set up for the
    // first rate; frames of the other rate come out as silence of their length, never as noise.
    auto first = mp3("first", 44100, 2, 2);
    auto second = mp3("second", 22050, 2, 2);
    auto joined = dir.write("joined.mp3", test::readFile(first) + test::readFile(second));
    auto reference = decoded(first);
    ASSERT_EQ(audio::burnFeedMp3(joined, {}, target, 409600), audio::FeedResult::Done);
    EXPECT_TRUE(reports.failures.empty());
    auto blocks = drain();
    std::vector<std::int16_t> fed;
    for (auto const& block : blocks)
        fed.insert(fed.end(), block->samples.begin(), block->samples.end());
    ASSERT_GT(fed.size(), reference.size());
    EXPECT_EQ(0, std::memcmp(fed.data(), reference.data(), reference.size() * 2)) << "the first part is untouched";
    EXPECT_TRUE(std::all_of(fed.begin() + static_cast<std::ptrdiff_t>(reference.size()) + 4608, fed.end(), [](auto s) { return s == 0; }));
}
