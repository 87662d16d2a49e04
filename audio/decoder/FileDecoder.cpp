#include "audio/decoder/FileDecoder.h"

#include "audio/frames/FrameFinder.h"
#include "audio/frames/MpegFileStart.h"

#include <vector>

namespace zd {

Result<FileDecodeSummary> decodeMpegFile(std::filesystem::path const& path, FileDecodeOptions const& options,
    std::function<Status(std::span<std::uint8_t const> pcm)> const& consume)
{
    auto file = openAtFirstFrame(path);
    if (!file)
        return file.error();
    auto reader = FrameReader::create(*file);
    if (!reader)
        return reader.error();
    FrameFinder finder(*reader, options.resyncLimit);
    auto first = finder.next();
    if (!first)
        return first.error();
    if (!*first)
        return Error::format("no MPEG audio frame in " + path.string());

    FileDecodeSummary summary;
    summary.firstHeader = (*first)->header;
    MpegDecoder decoder;
    if (!decoder.decoderInit((*first)->header, (*first)->length, options.reduction, 0, options.convert, options.frequencyLimit))
        return Error::unsupported("the first frame of " + path.string() + " cannot be decoded");
    decoder.decoderInfo(summary.info);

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
