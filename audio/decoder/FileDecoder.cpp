#include "audio/decoder/FileDecoder.h"

#include "audio/decoder/MpegFrameStream.h"

#include <vector>

namespace zd::audio {

Result<FileDecodeSummary> decodeMpegFile(std::filesystem::path const& path, FileDecodeOptions const& options,
    std::function<Status(std::span<std::uint8_t const> pcm)> const& consume)
{
    MpegFrameStream stream;
    if (stream.open(path, options.resyncLimit, { options.reduction, options.convert, options.frequencyLimit }) != MpegFrameStream::Failure::None)
        return stream.error();
    FileDecodeSummary summary;
    summary.firstHeader = stream.firstHeader();
    summary.info = stream.info();
    FrameFinder& finder = stream.finder();
    MpegDecoder& decoder = stream.decoder();

    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(summary.info.outValues) * 2);
    for (;;) {
        auto found = finder.next();
        if (!found)
            return found.error();
        if (!*found)
            break;
        DecodeResult result = decoder.decodeFrame((*found)->bytes, (*found)->available, pcm.data());
        if (result.consumed < 1)
            break;
        finder.consume(static_cast<std::size_t>(result.consumed));
        summary.frames++;
        summary.bytesProduced += result.produced;
        if (auto status = consume(std::span<std::uint8_t const>(pcm.data(), static_cast<std::size_t>(result.produced))); !status)
            return status.error();
    }
    return summary;
}

}
