// The decoder's interface rules: output sizes, rejected headers, the top subband at 48 kHz,
// clamping, consumed counts and bad frames. Layer I frames are written bit by bit here, so each
// case shows exactly the input that matters.

#include "EncodedFixtures.h"
#include "Layer1FrameBuilder.h"
#include "audio/decoder/MpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zd;

namespace {

audio::FrameHeader headerOf(std::vector<std::uint8_t> const& bytes, int* length = nullptr)
{
    audio::FrameHeader h;
    int l = audio::parseHeader(bytes.data(), bytes.size(), h);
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
        audio::MpegDecoder decoder;
        int length = 0;
        audio::FrameHeader h = headerOf(c.header, &length);
        ASSERT_EQ(decoder.decoderInit(h, length, 0, 0, 0, 24000), 1);
        audio::StreamInfo info;
        decoder.decoderInfo(info);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.outValues, c.outValues);
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.bits, 16);
        EXPECT_EQ(info.frameBytes, length);
        EXPECT_EQ(info.type, 0);
    }
    // Half rate, mixed to one channel, 8-bit.
    audio::MpegDecoder decoder;
    audio::FrameHeader h = headerOf({ 0xFF, 0xFB, 0x90, 0x00 });
    ASSERT_EQ(decoder.decoderInit(h, 417, 7, 0, audio::kConvertMix | audio::kConvertEightBit, 24000), 1);
    audio::StreamInfo info;
    decoder.decoderInfo(info);
    EXPECT_EQ(info.outValues, 288); // reduction clamped to 2: 1152 >> 2, one channel
    EXPECT_EQ(info.sampleRate, 11025);
    EXPECT_EQ(info.bits, 8);
}

TEST(MpegDecoder, RejectsUndecodableHeaders)
{
    audio::MpegDecoder decoder;
    audio::FrameHeader h;
    std::uint8_t rate3[] = { 0xFF, 0xFB, 0x9C, 0x00 };
    audio::parseHeader(rate3, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 417, 0, 0, 0, 24000), 0);
    std::uint8_t layer0[] = { 0xFF, 0xF9, 0x90, 0x00 };
    audio::parseHeader(layer0, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 417, 0, 0, 0, 24000), 0);
    // MPEG-1 Layer II: 32 kbit/s two-channel and 384 kbit/s single channel are forbidden.
    std::uint8_t stereo32[] = { 0xFF, 0xFD, 0x10, 0x00 };
    audio::parseHeader(stereo32, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 104, 0, 0, 0, 24000), 0);
    std::uint8_t mono384[] = { 0xFF, 0xFD, 0xE0, 0xC0 };
    audio::parseHeader(mono384, 4, h);
    EXPECT_EQ(decoder.decoderInit(h, 1253, 0, 0, 0, 24000), 0);
}


namespace {

// Decodes `frames` copies of a Layer I frame and returns the PCM of the last one, after the
// filter bank has settled on the constant input.
std::vector<std::int16_t> settledOutput(test::Layer1Frame const& frame, int frames = 4)
{
    auto bytes = frame.build();
    int length = 0;
    audio::FrameHeader h = headerOf(bytes, &length);
    audio::MpegDecoder decoder;
    EXPECT_EQ(decoder.decoderInit(h, length, 0, 0, 0, 24000), 1);
    std::vector<std::int16_t> pcm(384);
    for (int i = 0; i < frames; ++i) {
        audio::DecodeResult result = decoder.decodeFrame(bytes.data(), bytes.size(), pcm.data());
        EXPECT_EQ(result.consumed, frame.length());
        EXPECT_EQ(result.produced, 768);
    }
    return pcm;
}

}

// The filter bank passes a constant subband-0 sample to the output with unit gain (value x 32768),
// so a sample of 0.25 gives -8192 and one of 2.0 would give 65536: it must saturate at the 16-bit
// limits, where a plain conversion would wrap to 0 or the other sign.
TEST(MpegDecoder, LoudSignalsClampInsteadOfWrapping)
{
    struct Case {
        std::uint32_t code;
        int scalefactor;
        int expected;
    };
    Case const cases[] = {
        { 0x7FFF, 0, 32767 },  // +2.0
        { 0, 0, -32768 },      // -2.0
        { 0, 9, -8192 },       // -0.25: unclamped, shows the gain
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        test::Layer1Frame frame;
        frame.subbands = { 0 };
        frame.code = c.code;
        frame.scalefactor = c.scalefactor;
        for (std::int16_t value : settledOutput(frame))
            EXPECT_NEAR(value, c.expected, 1);
    }
}

// At full rate all 32 subbands are synthesized: a full-scale signal in the top subband of a
// 48 kHz stream (23.25-24 kHz) comes out as loud as one a subband lower.
TEST(MpegDecoder, TopSubbandIsSynthesizedAt48kHz)
{
    test::Layer1Frame frame;
    frame.code = 0x7FFF;
    frame.scalefactor = 3; // 1.0
    for (int subband : { 31, 30 }) {
        frame.subbands = { subband };
        auto out = settledOutput(frame);
        EXPECT_GT(*std::max_element(out.begin(), out.end()), 16000) << subband;
    }
}

// The consumed count includes the padding slot: 4 bytes for Layer I, 1 byte for Layers II and III.
// A frame needs all its bytes; one byte short it is not decoded.
TEST(MpegDecoder, ConsumedCountIncludesThePaddingSlot)
{
    test::Layer1Frame frame;
    frame.sampleRateIndex = 0; // 44.1 kHz: 4 x trunc(12000 x 448 / 44100) = 484 bytes
    frame.subbands = { 2 };
    frame.code = 0x1234;
    for (bool padding : { false, true }) {
        frame.padding = padding;
        auto bytes = frame.build();
        int length = 0;
        audio::FrameHeader h = headerOf(bytes, &length);
        EXPECT_EQ(length, 484);
        audio::MpegDecoder decoder;
        ASSERT_EQ(decoder.decoderInit(h, length, 0, 0, 0, 24000), 1);
        std::vector<std::int16_t> pcm(384);
        EXPECT_EQ(decoder.decodeFrame(bytes.data(), bytes.size(), pcm.data()).consumed, padding ? 488 : 484);
        EXPECT_EQ(decoder.decodeFrame(bytes.data(), bytes.size() - 1, pcm.data()).consumed, 0);
    }
}

namespace {

// Overwrites `bits` bits at bit `offset` of the side information (after the 4-byte header).
void patchSideInfo(std::vector<std::uint8_t>& frame, int offset, int bits, std::uint32_t value)
{
    for (int i = 0; i < bits; ++i) {
        int const bit = 32 + offset + i;
        auto const mask = static_cast<std::uint8_t>(0x80 >> (bit & 7));
        if ((value >> (bits - 1 - i)) & 1)
            frame[static_cast<std::size_t>(bit / 8)] |= mask;
        else
            frame[static_cast<std::size_t>(bit / 8)] &= static_cast<std::uint8_t>(~mask);
    }
}

// The frames of an MPEG-1 Layer III file, cut at the lengths their headers give.
std::vector<std::vector<std::uint8_t>> splitFrames(std::string const& bytes)
{
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        auto const* at = reinterpret_cast<std::uint8_t const*>(bytes.data()) + pos;
        audio::FrameHeader h;
        int length = audio::parseHeader(at, bytes.size() - pos, h);
        if (length <= 0)
            break;
        auto full = static_cast<std::size_t>(audio::fullFrameLength(h, length));
        if (pos + full > bytes.size())
            break;
        frames.emplace_back(at, at + full);
        pos += full;
    }
    return frames;
}

}

// A lame file of 44.1 kHz at 128 kbit/s alternates 417- and 418-byte frames: each consumes its
// own length, padding slot included. The first frame's side information is then damaged field by
// field (MPEG-1 stereo layout of ISO/IEC 11172-3 2.4.1.7: main_data_begin at bit 0, granule 0
// channel 0 from bit 20: part2_3_length, big_values at 32, window_switching_flag at 53, block_type
// at 54): a frame the standard forbids is not decoded (consumed 0); one whose main data begin
// before the reservoir decodes as silence of full length.
TEST(MpegDecoder, Layer3FramesConsumeTheirLengthAndRejectBrokenSideInformation)
{
    ZD_REQUIRE_PROGRAM("sox");
    ZD_REQUIRE_PROGRAM("lame");
    auto path = test::encode("interface_44_128.mp3", "lame", "--quiet --resample 44.1 -m s -b 128 -t", test::signalWav(44100, 2, 0.3));
    ASSERT_FALSE(path.empty());
    auto frames = splitFrames(test::readFile(path));
    ASSERT_GT(frames.size(), 8u);

    int length = 0;
    audio::FrameHeader first = headerOf(frames[0], &length);
    std::vector<std::int16_t> pcm(2304);
    {
        audio::MpegDecoder decoder;
        ASSERT_EQ(decoder.decoderInit(first, length, 0, 0, 0, 24000), 1);
        int padded = 0;
        for (auto const& frame : frames) {
            audio::DecodeResult result = decoder.decodeFrame(frame.data(), frame.size(), pcm.data());
            EXPECT_EQ(result.consumed, static_cast<int>(frame.size()));
            EXPECT_EQ(result.produced, 4608);
            padded += frame.size() == 418;
            // The first frame already carries the signal, so its silence below means something.
            if (&frame == &frames[0]) {
                EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](std::int16_t v) { return std::abs(v) > 1000; }));
            }
        }
        EXPECT_GT(padded, 0);
    }

    struct Case {
        char const* name;
        int offset;
        int bits;
        std::uint32_t value;
        int consumed;
    };
    int const full = static_cast<int>(frames[0].size());
    Case const cases[] = {
        { "window switching with block type 0", 53, 3, 0b100, 0 },
        { "big_values above 288", 32, 9, 289, 0 },
        { "part2_3_length beyond the main data", 20, 12, 4095, 0 },
        { "main_data_begin before the reservoir", 0, 9, 300, full },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = frames[0];
        patchSideInfo(frame, c.offset, c.bits, c.value);
        audio::MpegDecoder decoder;
        ASSERT_EQ(decoder.decoderInit(first, length, 0, 0, 0, 24000), 1);
        std::fill(pcm.begin(), pcm.end(), std::int16_t { 99 });
        audio::DecodeResult result = decoder.decodeFrame(frame.data(), frame.size(), pcm.data());
        EXPECT_EQ(result.consumed, c.consumed);
        if (c.consumed > 0) {
            EXPECT_EQ(result.produced, 4608);
            EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](std::int16_t v) { return v == 0; }));
        }
    }
}
