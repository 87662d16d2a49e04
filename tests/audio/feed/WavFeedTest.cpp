/*
 * Tests the WAV feeds that turn a file into one-second PcmBlock objects on a PcmQueue. burnFeedWav
 * feeds a whole file with optional gain, playerFeedWav starts from a byte offset, and scanWav only
 * measures the peak and progress. Each test writes a file into a temporary folder, runs a feed
 * against a Feed fixture's queue, stop event and reports, then drains the queue and checks block
 * kinds, lengths and samples. Every rate and channel count comes out as 44100 Hz stereo, and each
 * track ends in a zero-padded TrackEnd block. A failure reports a message naming the file, sets
 * the stop event and leaves the queue empty.
 */
#include "audio/feed/WavFeeds.h"
#include "FeedReports.h"
#include "audio/probe/ProbeWav.h"
#include "audio/probe/WavBytes.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>
#include <cmath>
#include <future>

using namespace zd;
using namespace std::chrono_literals;

namespace {

// The target is declared after queue, stop and reports because members are built in declaration
// order and the target holds references to those three.
struct Feed {
    test::TempDir dir;
    audio::PcmQueue queue;
    core::Event stop;
    test::FeedReports reports;
    audio::FeedTarget target { queue, stop, reports };

    std::vector<std::unique_ptr<audio::PcmBlock>> drain() { return test::drainQueue(queue); }
};

// Stereo frames of a kind-2 block before its zero padding (the test signals have no zero frame).
int audioFramesIn(audio::PcmBlock const& block)
{
    // The count is one past the last nonzero frame, so only trailing zero padding is left out.
    int frames = 0;
    for (std::size_t i = 0; i < block.samples.size(); i += 2) {
        if (block.samples[i] != 0 || block.samples[i + 1] != 0)
            frames = static_cast<int>(i / 2) + 1;
    }
    return frames;
}

}

TEST(WavFeed, CdAudioPassesUnchanged)
{
    Feed f;
    // Two full seconds plus 1000 frames give two Audio blocks and a third, TrackEnd block.
    auto samples = test::rampSamples(44100 * 2 + 1000, 2);
    auto path = f.dir.write("cd.wav", test::wavBytes(44100, 2, samples));
    ASSERT_EQ(audio::burnFeedWav(path, {}, f.target), audio::FeedResult::Done);
    auto blocks = f.drain();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0]->kind, audio::BlockKind::Audio);
    EXPECT_EQ(blocks[1]->kind, audio::BlockKind::Audio);
    EXPECT_EQ(blocks[2]->kind, audio::BlockKind::TrackEnd);
    // Even a part-filled TrackEnd block has a full second's length, padded with zeros.
    EXPECT_EQ(blocks[2]->length, audio::kCdSecondBytes);
    std::vector<std::int16_t> fed;
    for (auto const& block : blocks)
        fed.insert(fed.end(), block->samples.begin(), block->samples.end());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), fed.begin())) << "samples pass byte for byte";
    EXPECT_TRUE(std::all_of(fed.begin() + static_cast<std::ptrdiff_t>(samples.size()), fed.end(), [](auto s) { return s == 0; }));
}

TEST(WavFeed, EveryRateGives44100FramesASecondPlusTheRoundedRest)
{
    for (int rate : { 48000, 32000, 24000, 22050, 16000, 12000, 11025, 8000 }) {
        for (int channels : { 1, 2 }) {
            Feed f;
            // For 32000 Hz the rest is 10666 frames, and 10666 × 44100 / 32000 = 14699.08, which
            // rounds to 14699 output frames. For 48000 Hz the rest of 16000 frames gives exactly
            // 14700.
            int frames = rate + rate / 3; // one second and a third
            auto path = f.dir.write("x.wav", test::wavBytes(rate, channels, test::rampSamples(frames, channels, 100, 3)));
            ASSERT_EQ(audio::burnFeedWav(path, {}, f.target), audio::FeedResult::Done) << rate;
            auto blocks = f.drain();
            ASSERT_EQ(blocks.size(), 2u) << rate;
            EXPECT_EQ(audioFramesIn(*blocks[0]), 44100) << rate;
            int rest = rate / 3;
            EXPECT_EQ(audioFramesIn(*blocks[1]), static_cast<int>(std::trunc(rest * 44100.0 / rate + 0.5))) << rate;
            if (channels == 1) {
                // A mono source is copied into both channels.
                for (std::size_t i = 0; i < blocks[0]->samples.size(); i += 2)
                    ASSERT_EQ(blocks[0]->samples[i], blocks[0]->samples[i + 1]) << "left and right equal at " << rate;
            }
        }
    }
}

TEST(WavFeed, ExactSecondsEndWithASilentLastBlock)
{
    Feed f;
    // 441000 frames is exactly ten seconds. That fills ten Audio blocks, and the end marker comes
    // in an eleventh block holding only silence.
    auto path = f.dir.write("ten.wav", test::wavBytes(44100, 2, test::rampSamples(441000, 2)));
    ASSERT_EQ(audio::burnFeedWav(path, {}, f.target), audio::FeedResult::Done);
    auto blocks = f.drain();
    ASSERT_EQ(blocks.size(), 11u);
    EXPECT_EQ(blocks[9]->kind, audio::BlockKind::Audio);
    EXPECT_EQ(blocks[10]->kind, audio::BlockKind::TrackEnd);
    EXPECT_EQ(audioFramesIn(*blocks[10]), 0);
}

TEST(WavFeed, GainScalesEverySample)
{
    Feed f;
    auto path = f.dir.write("g.wav", test::wavBytes(44100, 2, { 1000, -1000, 3, -3 }));
    ASSERT_EQ(audio::burnFeedWav(path, { true, 1.5 }, f.target), audio::FeedResult::Done);
    auto blocks = f.drain();
    ASSERT_EQ(blocks.size(), 1u);
    // trunc(1.5 x s + 0.5): 1500.5 -> 1500, -1499.5 -> -1499, 5 -> 5, -4 -> -4.
    EXPECT_EQ((std::vector<std::int16_t>(blocks[0]->samples.begin(), blocks[0]->samples.begin() + 4)),
        (std::vector<std::int16_t> { 1500, -1499, 5, -4 }));
}

TEST(WavFeed, PlayerStartsAtItsOffset)
{
    Feed f;
    auto samples = test::rampSamples(22050 * 20, 1, 1, 1);
    auto path = f.dir.write("mono.wav", test::wavBytes(22050, 1, samples));
    // sourceOffsetOf maps an offset in 176400-byte CD seconds to a byte offset in the source. Ten
    // seconds at 22050 Hz mono is 10 × 22050 × 2 = 441000 bytes. At the CD format itself the
    // offset is unchanged.
    EXPECT_EQ(audio::sourceOffsetOf(10 * 176400, 22050, 1), 441000u);
    EXPECT_EQ(audio::sourceOffsetOf(90 * 176400, 44100, 2), 15876000u);
    ASSERT_EQ(audio::playerFeedWav(path, 10 * 176400, f.target), audio::FeedResult::Done);
    auto blocks = f.drain();
    // Twenty seconds of source minus the ten skipped leave ten Audio blocks plus the TrackEnd.
    ASSERT_EQ(blocks.size(), 11u);
    // Byte 441000 of mono 16-bit data is sample 220500, and it appears in both channels.
    EXPECT_EQ(blocks[0]->samples[0], samples[220500]);
    EXPECT_EQ(blocks[0]->samples[1], samples[220500]);
}

TEST(WavFeed, FormatAfterTheDataIsAcceptedAsProbingAcceptsIt)
{
    // Some writers put "fmt " behind "data"; probing measures such a file, so the feeds play it:
    // every data chunk in file order, those before the format first.
    Feed f;
    auto first = test::rampSamples(30000, 2);
    auto second = test::rampSamples(20000, 2);
    auto bytesOf = [](std::vector<std::int16_t> const& samples) { return std::string(reinterpret_cast<char const*>(samples.data()), samples.size() * 2); };
    // The chunk order is data, fmt, LIST, data, so the first data chunk comes before any format.
    std::string file = test::riffWave(test::chunk("data", bytesOf(first)) + test::chunk("fmt ", test::formatBody(2, 44100, 16))
        + test::chunk("LIST", "INFOxxxx") + test::chunk("data", bytesOf(second)));
    auto path = f.dir.write("late-format.wav", file);
    ASSERT_TRUE(audio::probeWav({ path }).ok());

    ASSERT_EQ(audio::burnFeedWav(path, {}, f.target), audio::FeedResult::Done) << (f.reports.failures.empty() ? "" : f.reports.failures[0]);
    std::vector<std::int16_t> fed;
    for (auto const& block : f.drain())
        fed.insert(fed.end(), block->samples.begin(), block->samples.end());
    std::vector<std::int16_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    // Padding may follow the audio, so only the leading part of the output is compared.
    ASSERT_GE(fed.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fed.begin()));

    // Data without any format stays refused, as probing refuses it.
    auto noFormat = f.dir.write("no-format.wav", test::riffWave(test::chunk("data", bytesOf(first))));
    EXPECT_FALSE(audio::probeWav({ noFormat }).ok());
    Feed g;
    EXPECT_EQ(audio::burnFeedWav(noFormat, {}, g.target), audio::FeedResult::Failed);
}

TEST(WavFeed, DamagedFilesEndInTheirMessage)
{
    Feed f;
    auto good = test::wavBytes(44100, 2, test::rampSamples(1000, 2));
    std::string eightBit = good;
    // Offset 34 of a canonical 44-byte WAV header is the bits-per-sample field, so this file
    // claims 8-bit samples.
    eightBit[34] = 8;
    struct Case {
        char const* name;
        std::string bytes;
        char const* message; // empty: feeds cleanly
    };
    // A file cut inside its data still feeds what it has. Empty data still yields a final TrackEnd
    // block.
    Case const cases[] = {
        { "missing", "", "Can't open file " },
        { "short.wav", "RIFF", "Error while reading wave header of file " },
        { "text.wav", std::string(100, 'x'), "Not supported wave format of file " },
        { "eight.wav", eightBit, "Not supported wave format of file " },
        { "cut.wav", good.substr(0, good.size() - 777), "" },
        { "empty-data.wav", test::wavBytes(44100, 2, {}), "" },
    };
    // The burn feed and the player feed fail alike, each with its message.
    for (auto const& [c, player] : [&] {
             // Every case runs twice, once through each feed.
             std::vector<std::pair<Case, bool>> both;
             for (auto const& c : cases)
                 both.insert(both.end(), { { c, false }, { c, true } });
             return both;
         }()) {
        SCOPED_TRACE(player ? "player feed" : "burn feed");
        Feed feed;
        // The missing case is never written, so opening it fails.
        auto path = std::string(c.name) == "missing" ? feed.dir / "missing.wav" : feed.dir.write(c.name, c.bytes);
        audio::FeedResult result = player ? audio::playerFeedWav(path, 0, feed.target) : audio::burnFeedWav(path, {}, feed.target);
        if (*c.message) {
            EXPECT_EQ(result, audio::FeedResult::Failed) << c.name;
            ASSERT_EQ(feed.reports.failures.size(), 1u) << c.name;
            // rfind with position 0 matches only at the start, so this checks that the report
            // begins with the message.
            EXPECT_EQ(feed.reports.failures[0].rfind(c.message, 0), 0u) << feed.reports.failures[0];
            EXPECT_NE(feed.reports.failures[0].find(path.string()), std::string::npos);
            EXPECT_TRUE(feed.stop.isSet()) << c.name;
            EXPECT_EQ(feed.queue.size(), 0u);
        } else {
            EXPECT_EQ(result, audio::FeedResult::Done) << c.name;
            auto blocks = feed.drain();
            ASSERT_FALSE(blocks.empty());
            EXPECT_EQ(blocks.back()->kind, audio::BlockKind::TrackEnd) << c.name;
        }
    }
}

TEST(WavFeed, StopWhileWaitingForRoomReturnsPromptly)
{
    Feed f;
    auto path = f.dir.write("long.wav", test::wavBytes(44100, 2, test::rampSamples(44100 * 3, 2)));
    // A full queue makes the feed wait for room before its first push.
    for (std::size_t i = 0; i < audio::PcmQueue::kCapacity; ++i)
        f.queue.push(audio::PcmBlock::make(audio::BlockKind::Audio));
    auto feeding = std::async(std::launch::async, [&] { return audio::burnFeedWav(path, {}, f.target); });
    EXPECT_EQ(feeding.wait_for(300ms), std::future_status::timeout) << "a full queue holds the feed";
    f.stop.set();
    ASSERT_EQ(feeding.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(feeding.get(), audio::FeedResult::Stopped);
    // A stopped feed leaves the queue exactly as it was, neither adding to it nor taking from it.
    EXPECT_EQ(f.queue.size(), audio::PcmQueue::kCapacity);
    EXPECT_TRUE(f.reports.failures.empty()) << "a stop is not a failure";
}

TEST(WavScan, FindsThePeakAndReportsProgress)
{
    Feed f;
    // 58800 samples at 2 bytes each make 117600 data bytes.
    std::vector<std::int16_t> samples(58800, 10); // four pieces of 58800 bytes
    samples[12345] = -20000;
    samples[40000] = 16384;
    auto path = f.dir.write("s.wav", test::wavBytes(44100, 2, samples));
    audio::PeakSearch peak;
    // done is read and updated: scanWav adds the data bytes it scanned to the total of earlier
    // tracks, and its last progress report carries the new total.
    std::uint64_t done = 1000; // bytes of earlier tracks of the job
    ASSERT_EQ(audio::scanWav(path, peak, done, f.stop, f.reports), audio::FeedResult::Done);
    // The peak is the magnitude 20000 of -20000, which beats 16384.
    EXPECT_EQ(peak.peak(), 20000);
    EXPECT_EQ(done, 1000u + 117600u);
    EXPECT_EQ(f.reports.progressed.back(), done);
}
