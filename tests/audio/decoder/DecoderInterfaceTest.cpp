// The decoder's interface rules: output sizes, rejected headers, the top subband at 48 kHz,
// clamping, consumed counts and bad frames. Layer I frames are written bit by bit here, so each
// case shows exactly the input that matters.

#include "audio/decoder/MpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace zd;

namespace {

FrameHeader headerOf(std::vector<std::uint8_t> const& bytes, int* length = nullptr)
{
    FrameHeader h;
    int l = parseHeader(bytes.data(), bytes.size(), h);
    if (length)
        *length = l;
    return h;
}

}

TEST(MpegDecoder, OutputSizesPerLayerAndVersion)
{
    struct Case {
        std::vector<std::uint8_t> header;
        int channels;
        int outValues;
        int rate;
    };
    Case const cases[] = {
        { { 0xFF, 0xFB, 0x90, 0x00 }, 2, 2304, 44100 }, // MPEG-1 Layer III stereo: 1152 x 2
        { { 0xFF, 0xF3, 0x80, 0xC0 }, 1, 576, 22050 },  // MPEG-2 Layer III mono
        { { 0xFF, 0xE3, 0x18, 0xC0 }, 1, 576, 8000 },   // MPEG-2.5 8 kHz
        { { 0xFF, 0xFD, 0xA4, 0x00 }, 2, 2304, 48000 }, // Layer II
        { { 0xFF, 0xFF, 0xC4, 0xC0 }, 1, 384, 48000 },  // Layer I mono
    };
    for (auto const& c : cases) {
        MpegDecoder decoder;
        int length = 0;
        FrameHeader h = headerOf(c.header, &length);
        ASSERT_EQ(decoder.decoderInit(h, length, 0, 0, 0, 24000), 1);
        StreamInfo info;
        decoder.decoderInfo(info);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.outValues, c.outValues);
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.bits, 16);
        EXPECT_EQ(info.frameBytes, length);
        EXPECT_EQ(info.type, 0);
    }
    // Half rate, mixed to one channel, 8-bit.
    MpegDecoder decoder;
    FrameHeader h = headerOf({ 0xFF, 0xFB, 0x90, 0x00 });
    ASSERT_EQ(decoder.decoderInit(h, 417, 7, 0, kConvertMix | kConvertEightBit, 24000), 1);
    StreamInfo info;
    decoder.decoderInfo(info);
    EXPECT_EQ(info.outValues, 288); // reduction clamped to 2: 1152 >> 2, one channel
    EXPECT_EQ(info.sampleRate, 11025);
    EXPECT_EQ(info.bits, 8);
}

TEST(MpegDecoder, RejectsUndecodableHeaders)
{
    MpegDecoder decoder;
    FrameHeader h;
    std::uint8_t rate3[] = { 0xFF, 0xFB, 0x9C, 0x00 };
    parseHeader(rate3, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 417, 0, 0, 0, 24000), 0);
    std::uint8_t layer0[] = { 0xFF, 0xF9, 0x90, 0x00 };
    parseHeader(layer0, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 417, 0, 0, 0, 24000), 0);
    // MPEG-1 Layer II: 32 kbit/s two-channel and 384 kbit/s single channel are forbidden.
    std::uint8_t stereo32[] = { 0xFF, 0xFD, 0x10, 0x00 };
    parseHeader(stereo32, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 104, 0, 0, 0, 24000), 0);
    std::uint8_t mono384[] = { 0xFF, 0xFD, 0xE0, 0xC0 };
    parseHeader(mono384, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 1253, 0, 0, 0, 24000), 0);
}

