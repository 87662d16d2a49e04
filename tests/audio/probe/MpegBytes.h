#pragma once

// Builds MPEG-1 Layer III streams frame by frame (ISO/IEC 11172-3 headers, silent bodies), so
// that tests control every frame length, bit rate and Xing frame.

#include <string>

namespace zd::test {

// Bit rates of MPEG-1 Layer III by bit-rate index.
inline int layer3Kbps(int index)
{
    static constexpr int table[] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    return table[index];
}

enum class Padding { Off, On };

// One 44100 Hz frame: 144000 × kbit/s / 44100 bytes, plus the padding byte. Mode 0 is stereo,
// 3 single channel.
inline std::string layer3Frame(int bitRateIndex, Padding padding = Padding::Off, int mode = 0)
{
    int length = 144000 * layer3Kbps(bitRateIndex) / 44100 + (padding == Padding::On ? 1 : 0);
    std::string frame(std::size_t(length), '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB); // MPEG-1, Layer III, no CRC
    frame[2] = char(bitRateIndex << 4 | (padding == Padding::On ? 2 : 0));
    frame[3] = char(mode << 6);
    return frame;
}

// A Xing frame as encoders put it first: a frame whose side information is followed by "Xing".
inline std::string xingFrame(int bitRateIndex, int mode = 0)
{
    std::string frame = layer3Frame(bitRateIndex, Padding::Off, mode);
    frame.replace(mode == 3 ? 21 : 36, 4, "Xing");
    return frame;
}

inline std::string repeat(std::string const& piece, int times)
{
    std::string bytes;
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

}
