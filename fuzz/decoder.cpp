// Header parsing and frame decoding over arbitrary bytes: the first bytes choose the decoder
// codes, the rest is walked like a stream (each candidate header parsed, the first usable one
// starts a decoder, every later one is decoded) so that the reservoir and the filter history carry
// damaged data from frame to frame.

#include "audio/decoder/FrameHeader.h"
#include "audio/decoder/MpegDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 2)
        return 0;
    int const reduction = data[0] & 3;
    int const convert = (data[0] >> 2) & 0x0B;
    int const limit = 500 + data[1] * 100;
    data += 2;
    size -= 2;

    zd::audio::MpegDecoder decoder;
    bool started = false;
    std::vector<std::uint8_t> out;
    zd::audio::StreamInfo info;
    std::size_t pos = 0;
    int frames = 0;
    while (pos + 4 <= size && frames < 200) {
        zd::audio::FrameHeader header;
        int bitRate = 0;
        int length = zd::audio::headerBitRate(data + pos, size - pos, header, bitRate);
        if (length <= 0) {
            ++pos;
            continue;
        }
        if (!started) {
            if (!decoder.decoderInit(header, length, reduction, 0, convert, limit)) {
                ++pos;
                continue;
            }
            decoder.decoderInfo(info);
            // Exactly outValues values: anything written beyond is caught by the sanitizer.
            out.assign(static_cast<std::size_t>(info.outValues) * (info.bits == 8 ? 1 : 2), 0);
            started = true;
        }
        zd::audio::DecodeResult result = decoder.decodeFrame(data + pos, size - pos, out.data());
        if (result.produced > static_cast<int>(out.size()))
            __builtin_trap();
        pos += result.consumed >= 1 ? static_cast<std::size_t>(result.consumed) : 1;
        ++frames;
    }
    return 0;
}
