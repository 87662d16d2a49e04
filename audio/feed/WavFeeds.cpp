#include "audio/feed/WavFeeds.h"

#include "audio/feed/CdPcmConverter.h"
#include "audio/feed/WavStream.h"
#include "audio/pcm/CdPcm.h"
#include "core/strings/Language.h"

#include <cmath>
#include <vector>

namespace zd::audio {

namespace {

constexpr std::size_t kScanPieceBytes = 58800;
constexpr int kScanPiecesPerReport = 50;

std::string wavProblemText(WavStream::Problem problem, std::filesystem::path const& path)
{
    switch (problem) {
    case WavStream::Problem::Open:
        return core::langFormat(core::StringId::CannotOpenFile, path.c_str());
    case WavStream::Problem::Format:
        return core::langFormat(core::StringId::NotSupportedWaveFormat, path.c_str());
    case WavStream::Problem::ShortRead:
    case WavStream::Problem::None:
        break;
    }
    return core::langFormat(core::StringId::WaveHeaderReadError, path.c_str());
}

// Turns the seconds of a WAV stream into blocks: full seconds into kind 1, what is left into a
// zero-padded kind 2. Shared by the burn and the player feed.
class WavBlockMaker {
public:
    WavBlockMaker(WavStream& stream, CdPcmConverter& converter)
        : m_stream(stream)
        , m_converter(converter)
        , m_source(converter.sourceSecondBytes() / 2)
    {
    }

    enum class Next { Block, Error };

    // Reads the next second; `block` comes back as kind 1 (a full second) or kind 2 (the last).
    Next make(std::unique_ptr<PcmBlock>& block)
    {
        std::int64_t got = m_stream.read(m_source.data(), m_source.size() * 2);
        if (got < 0)
            return Next::Error;
        int frameBytes = 2 * m_converter.channels();
        int frames = static_cast<int>(got / frameBytes);
        bool full = static_cast<std::size_t>(got) == m_source.size() * 2;
        block = PcmBlock::make(full ? BlockKind::Audio : BlockKind::TrackEnd);
        if (frames > 0)
            m_converter.convert(m_source.data(), frames, block->samples.data());
        m_ended = !full;
        return Next::Block;
    }

    bool ended() const { return m_ended; }

private:
    WavStream& m_stream;
    CdPcmConverter& m_converter;
    std::vector<std::int16_t> m_source;
    bool m_ended { false };
};

}

std::uint64_t sourceOffsetOf(std::uint64_t startOffset, int rate, int channels)
{
    auto bytes = static_cast<std::uint64_t>(std::trunc(static_cast<double>(startOffset) / (double(kCdRate) / rate)));
    if (channels == 1)
        bytes /= 2;
    // A cut inside a sample frame would swap bytes or channels for the rest of the track.
    std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * 2;
    return bytes - bytes % frameBytes;
}

FeedResult burnFeedWav(std::filesystem::path const& path, TrackGain const& gain, FeedTarget const& target)
{
    WavStream stream;
    if (auto problem = stream.open(path); problem != WavStream::Problem::None)
        return target.fail(wavProblemText(problem, path));
    CdPcmConverter converter;
    if (!converter.setup(stream.rate(), stream.channels()).ok())
        return target.fail(core::langFormat(core::StringId::NotSupportedWaveFormat, path.c_str()));

    WavBlockMaker maker(stream, converter);
    while (!maker.ended()) {
        if (!target.queue.waitForRoom(target.stop))
            return FeedResult::Stopped;
        std::unique_ptr<PcmBlock> block;
        if (maker.make(block) == WavBlockMaker::Next::Error)
            return target.fail(core::langFormat(core::StringId::WaveHeaderReadError, path.c_str()));
        if (gain.apply)
            applyGain(block->samples.data(), block->samples.size(), gain.gain);
        target.queue.push(std::move(block));
    }
    return FeedResult::Done;
}

FeedResult playerFeedWav(std::filesystem::path const& path, std::uint64_t startOffset, FeedTarget const& target)
{
    WavStream stream;
    if (auto problem = stream.open(path); problem != WavStream::Problem::None)
        return target.fail(wavProblemText(problem, path));
    CdPcmConverter converter;
    if (!converter.setup(stream.rate(), stream.channels()).ok())
        return target.fail(core::langFormat(core::StringId::NotSupportedWaveFormat, path.c_str()));
    stream.skip(sourceOffsetOf(startOffset, stream.rate(), stream.channels()));

    WavBlockMaker maker(stream, converter);
    while (!maker.ended()) {
        if (!target.queue.waitForRoom(target.stop))
            return FeedResult::Stopped;
        std::unique_ptr<PcmBlock> block;
        if (maker.make(block) == WavBlockMaker::Next::Error)
            return target.fail(core::langFormat(core::StringId::WaveHeaderReadError, path.c_str()));
        target.queue.push(std::move(block));
    }
    return FeedResult::Done;
}

FeedResult scanWav(std::filesystem::path const& path, PeakSearch& peak, std::uint64_t& bytesDone, core::Event& stop,
    FeedEvents& events)
{
    WavStream stream;
    if (auto problem = stream.open(path); problem != WavStream::Problem::None)
        return reportFailure(events, stop, wavProblemText(problem, path));
    std::vector<std::int16_t> piece(kScanPieceBytes / 2);
    int pieces = 0;
    while (true) {
        if (stop.isSet())
            return FeedResult::Stopped;
        std::int64_t got = stream.read(piece.data(), kScanPieceBytes);
        if (got < 0)
            return reportFailure(events, stop, core::langFormat(core::StringId::WaveHeaderReadError, path.c_str()));
        if (got == 0)
            break;
        peak.add(piece.data(), static_cast<std::size_t>(got) / 2);
        bytesDone += static_cast<std::uint64_t>(got);
        if (++pieces % kScanPiecesPerReport == 0)
            events.progress(bytesDone);
        if (static_cast<std::size_t>(got) < kScanPieceBytes)
            break;
    }
    events.progress(bytesDone);
    return FeedResult::Done;
}

}
