#include "audio/probe/WavFormat.h"

#include "audio/probe/ByteOrder.h"

#include <algorithm>

namespace zd::audio {

namespace {

constexpr std::uint32_t kMinFormatBytes = 14;
constexpr std::size_t kFormatRecordBytes = 18;

}

WavFormatCheck readWavFormat(std::FILE* file, RiffChunk const& chunk, WavFormat& format)
{
    if (chunk.size < kMinFormatBytes)
        return WavFormatCheck::Unsupported;
    // The whole chunk must be in the file (a 40-byte WAVE_FORMAT_EXTENSIBLE record too); only
    // its first 18 bytes matter, so no more is read, whatever size a damaged file declares.
    if (chunk.available < chunk.size)
        return WavFormatCheck::ShortRead;
    unsigned char record[kFormatRecordBytes] {};
    if (!readAt(file, chunk.offset, record, std::min<std::size_t>(chunk.size, kFormatRecordBytes)))
        return WavFormatCheck::ShortRead;
    format.formatTag = littleEndian16(record);
    format.channels = littleEndian16(record + 2);
    format.samplesPerSecond = littleEndian32(record + 4);
    format.averageBytesPerSecond = littleEndian32(record + 8);
    format.blockAlign = littleEndian16(record + 12);
    format.bitsPerSample = littleEndian16(record + 14);
    format.extraSize = littleEndian16(record + 16);
    if (format.bitsPerSample != 16)
        return WavFormatCheck::Unsupported;
    return WavFormatCheck::Ok;
}

}
