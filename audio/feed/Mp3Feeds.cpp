#include "audio/feed/Mp3Feeds.h"

#include "audio/feed/CdPcmConverter.h"
#include "audio/feed/Mp3Stream.h"
#include "audio/pcm/CdPcm.h"
#include "core/strings/Language.h"

#include <cmath>

namespace zd::audio {

namespace {

constexpr int kScanSecondsPerReport = 5;

enum class SecondRule { WhenExceeded, WhenReached };

// The decoding loop of the two feeds: decoded seconds become blocks as `rule` says, the rest a
// zero-padded last block.
FeedResult feedBlocks(Mp3Stream& stream, TrackGain const& gain, FeedTarget const& target, SecondRule rule)
{
    CdPcmConverter converter;
    if (!converter.setup(stream.info().sampleRate, stream.info().channels).ok())
        return target.fail(core::langString(core::StringId::MpegDecoderInitFailed));
    std::size_t const second = stream.secondBytes();
    int const frameBytes = 2 * stream.info().channels;

    auto queueBlock = [&](BlockKind kind, std::size_t bytes) {
        if (!target.queue.waitForRoom(target.stop))
            return false;
        auto block = PcmBlock::make(kind);
        int frames = static_cast<int>(bytes / static_cast<std::size_t>(frameBytes));
        if (frames > 0)
            converter.convert(stream.samples(), frames, block->samples.data());
        if (gain.apply)
            applyGain(block->samples.data(), block->samples.size(), gain.gain);
        target.queue.push(std::move(block));
        stream.consume(bytes);
        return true;
    };

    while (true) {
        if (target.stop.isSet())
            return FeedResult::Stopped;
        auto step = stream.decodeNext();
        if (!step.ok())
            return target.fail(step.error().text);
        if (step.value() == Mp3Stream::Step::Ended)
            break;
        bool full = rule == SecondRule::WhenExceeded ? stream.fill() > second : stream.fill() >= second;
        if (full && !queueBlock(BlockKind::Audio, second))
            return FeedResult::Stopped;
    }
    if (!queueBlock(BlockKind::TrackEnd, stream.fill()))
        return FeedResult::Stopped;
    return FeedResult::Done;
}

}

FeedResult burnFeedMp3(std::filesystem::path const& path, TrackGain const& gain, FeedTarget const& target, int resyncLimit)
{
    Mp3Stream stream;
    if (auto status = stream.open(path, resyncLimit, DecodeJob::Burn); !status.ok())
        return target.fail(status.error().text);
    return feedBlocks(stream, gain, target, SecondRule::WhenExceeded);
}

FeedResult playerFeedMp3(std::filesystem::path const& path, std::uint64_t startOffset, FeedTarget const& target, int resyncLimit)
{
    Mp3Stream stream;
    if (auto status = stream.open(path, resyncLimit, DecodeJob::Player); !status.ok())
        return target.fail(status.error().text);

    // The start in decoded units: bytes of two-channel output at the stream's rate, counted in
    // samples for a single-channel stream.
    StreamInfo const& info = stream.info();
    auto target16 = static_cast<std::uint64_t>(std::trunc(static_cast<double>(startOffset) * (1.0 / kCdRate) * info.sampleRate));
    std::uint64_t limit = info.channels == 1 ? target16 / 4 : target16;
    std::uint64_t skipped = 0;
    while (skipped < limit) {
        if (target.stop.isSet())
            return FeedResult::Stopped;
        auto more = stream.skipNext();
        if (!more.ok())
            return target.fail(more.error().text);
        if (!more.value())
            break;
        skipped += static_cast<std::uint64_t>(info.outValues) * static_cast<std::uint64_t>(info.channels);
    }
    return feedBlocks(stream, {}, target, SecondRule::WhenReached);
}

FeedResult scanMp3(std::filesystem::path const& path, PeakSearch& peak, std::uint64_t& bytesDone, core::Event& stop,
    FeedEvents& events, int resyncLimit)
{
    Mp3Stream stream;
    if (auto status = stream.open(path, resyncLimit, DecodeJob::Scan); !status.ok())
        return reportFailure(events, stop, status.error().text);
    std::size_t const second = stream.secondBytes();
    int seconds = 0;
    while (true) {
        if (stop.isSet())
            return FeedResult::Stopped;
        auto step = stream.decodeNext();
        if (!step.ok())
            return reportFailure(events, stop, step.error().text);
        if (step.value() == Mp3Stream::Step::Ended)
            break;
        if (stream.fill() >= second) {
            peak.add(stream.samples(), second / 2);
            stream.consume(second);
            bytesDone += second;
            if (++seconds % kScanSecondsPerReport == 0)
                events.progress(bytesDone);
        }
    }
    peak.add(stream.samples(), stream.fill() / 2);
    bytesDone += stream.fill();
    events.progress(bytesDone);
    return FeedResult::Done;
}

}
