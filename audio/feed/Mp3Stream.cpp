#include "audio/feed/Mp3Stream.h"

#include "core/strings/Language.h"

#include <cstring>

namespace zd::audio {

namespace {

// The decoders' parameters of every job: full rate, channels as coded, 16-bit, 24 kHz limit.
constexpr int kFrequencyLimit = 24000;
// A frame decodes to at most 1152 stereo samples.
constexpr std::size_t kMaxFrameValues = 1152 * 2;

}

Status Mp3Stream::open(std::filesystem::path const& path, int resyncLimit, DecodeJob job)
{
    m_job = job;
    m_path = path;
    switch (m_stream.open(path, resyncLimit, { kReductionFull, kConvertAsCoded, kFrequencyLimit })) {
    case MpegFrameStream::Failure::None:
        break;
    case MpegFrameStream::Failure::Open:
        return Error::io(core::langFormat(core::StringId::CannotOpenFile, path.c_str()));
    case MpegFrameStream::Failure::Memory:
        return Error::io(core::langString(core::StringId::CannotAllocMemory));
    case MpegFrameStream::Failure::Read:
        return Error::io(core::langString(core::StringId::FileReadErrorWhileDecoding) + core::langFormat(core::StringId::FileNameSuffix, path.c_str()));
    case MpegFrameStream::Failure::NoFrame:
        // Nothing but bytes without a frame header: the player names it with the decoder's text.
        if (job == DecodeJob::Player)
            return Error::format(core::langString(core::StringId::MpegDecoderInitFailed));
        return Error::format(core::langString(core::StringId::NoMpegAudioStream) + core::langFormat(core::StringId::FileNameSuffix, path.c_str()));
    case MpegFrameStream::Failure::Decoder:
        return Error::unsupported(core::langString(core::StringId::MpegDecoderInitFailed));
    }
    m_info = m_stream.info();
    if (m_info.sampleRate <= 0 || (m_info.channels != 1 && m_info.channels != 2))
        return Error::unsupported(core::langString(core::StringId::MpegDecoderInitFailed));
    // One second and one frame of output, so a full second always fits before it is taken out.
    m_pcm.assign(secondBytes() / 2 + kMaxFrameValues, 0);
    m_fill = 0;
    return {};
}

Result<std::optional<FoundFrame>> Mp3Stream::nextFrame()
{
    auto frame = m_stream.finder().next();
    if (frame.ok())
        return frame;
    // Too many bytes without a frame header; the player names it with the decoder's message.
    if (frame.error().kind == ErrorKind::Format && m_job == DecodeJob::Player)
        return Error::format(core::langString(core::StringId::MpegDecoderInitFailed));
    return Error::io(core::langString(core::StringId::FileReadErrorWhileDecoding) + core::langFormat(core::StringId::FileNameSuffix, m_path.c_str()));
}

Result<Mp3Stream::Step> Mp3Stream::decodeNext()
{
    auto frame = nextFrame();
    if (!frame.ok())
        return frame.error();
    if (!frame.value())
        return Step::Ended;
    auto* out = m_pcm.data() + m_fill / 2;
    DecodeResult result = m_stream.decoder().decodeFrame(frame.value()->bytes, frame.value()->available, out);
    if (result.consumed < 1)
        return Step::Ended;
    m_stream.finder().consume(static_cast<std::size_t>(result.consumed));
    m_fill += static_cast<std::size_t>(result.produced);
    return Step::Decoded;
}

Result<bool> Mp3Stream::skipNext()
{
    auto frame = nextFrame();
    if (!frame.ok())
        return frame.error();
    if (!frame.value())
        return false;
    // The cursor moves by the header's length without the padding slot: a padded frame's last
    // byte is then passed over as one unsynchronised byte.
    m_stream.finder().consume(static_cast<std::size_t>(frame.value()->length));
    return true;
}

void Mp3Stream::consume(std::size_t bytes)
{
    bytes = std::min(bytes, m_fill);
    std::memmove(m_pcm.data(), m_pcm.data() + bytes / 2, m_fill - bytes);
    m_fill -= bytes;
}

}
