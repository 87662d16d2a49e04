#include "audio/decoder/FrameHeader.h"
#include "audio/decoder/MpegTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace zd;

namespace {

struct HeaderCase {
    char const* name;
    std::array<std::uint8_t, 4> bytes;
    int length;      // without padding slot, 0 = rejected
    int fullLength;  // with padding slot
    int bitRate;     // bit/s
    int versionCode;
    int layerCode;
    int sampleRate;
    int channels;
    int samples;
};

// Lengths worked out by hand from the formulas of ISO/IEC 11172-3 2.4.3.1 and 13818-3.
HeaderCase const kHeaders[] = {
    { "MPEG-1 Layer III 128k 44.1k stereo", { 0xFF, 0xFB, 0x90, 0x00 }, 417, 417, 128000, 3, 1, 44100, 2, 1152 },
    { "MPEG-1 Layer III padded mono", { 0xFF, 0xFB, 0x92, 0xC0 }, 417, 418, 128000, 3, 1, 44100, 1, 1152 },
    { "MPEG-1 Layer III 320k 48k CRC", { 0xFF, 0xFA, 0xE4, 0x40 }, 960, 960, 320000, 3, 1, 48000, 2, 1152 },
    { "MPEG-2 Layer III 64k 22.05k mono", { 0xFF, 0xF3, 0x80, 0xC0 }, 208, 208, 64000, 2, 1, 22050, 1, 576 },
    { "MPEG-2.5 Layer III 8k 8 kHz", { 0xFF, 0xE3, 0x18, 0xC0 }, 72, 72, 8000, 0, 1, 8000, 1, 576 },
    { "MPEG-2.5 Layer III 64k 11.025k padded", { 0xFF, 0xE3, 0x82, 0x00 }, 417, 418, 64000, 0, 1, 11025, 2, 576 },
    { "MPEG-1 Layer II 192k 48k", { 0xFF, 0xFD, 0xA4, 0x00 }, 576, 576, 192000, 3, 2, 48000, 2, 1152 },
    { "MPEG-2 Layer II 160k 16k", { 0xFF, 0xF5, 0xE8, 0x00 }, 1440, 1440, 160000, 2, 2, 16000, 2, 1152 },
    { "MPEG-1 Layer I 384k 32k padded", { 0xFF, 0xFF, 0xCA, 0x00 }, 576, 580, 384000, 3, 3, 32000, 2, 384 },
    { "MPEG-2 Layer I 256k 24k", { 0xFF, 0xF7, 0xE4, 0x00 }, 512, 512, 256000, 2, 3, 24000, 2, 384 },
    { "MPEG-1 Layer I 32k 44.1k", { 0xFF, 0xFF, 0x10, 0x00 }, 32, 32, 32000, 3, 3, 44100, 2, 384 },
    { "sample-rate index 3", { 0xFF, 0xFB, 0x9C, 0x00 }, 0, 0, 0, 3, 1, 0, 2, 1152 },
    { "layer bits 00", { 0xFF, 0xF9, 0x90, 0x00 }, 0, 0, 0, 3, 0, 44100, 2, 0 },
    { "reserved version (eleven-bit sync, id 1)", { 0xFF, 0xEB, 0x90, 0x00 }, 0, 0, 0, 1, 1, 0, 2, 576 },
    { "bit-rate index 15", { 0xFF, 0xFB, 0xF0, 0x00 }, 0, 0, 0, 3, 1, 44100, 2, 1152 },
    { "no sync", { 0xFE, 0xFB, 0x90, 0x00 }, 0, 0, 0, 0, 0, 0, 0, 0 },
    { "sync of ten bits only", { 0xFF, 0xDB, 0x90, 0x00 }, 0, 0, 0, 0, 0, 0, 0, 0 },
};

}

TEST(ParseHeader, LengthsBitRatesAndFieldsFollowTheStandardTables)
{
    for (auto const& c : kHeaders) {
        SCOPED_TRACE(c.name);
        audio::FrameHeader header;
        int bitRate = -1;
        int length = audio::headerBitRate(c.bytes.data(), c.bytes.size(), header, bitRate);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(bitRate, c.bitRate);
        EXPECT_EQ(audio::parseHeader(c.bytes.data(), c.bytes.size(), header), c.length);
        if (c.name == std::string("no sync") || c.name == std::string("sync of ten bits only"))
            continue;
        EXPECT_EQ(header.versionCode(), c.versionCode);
        EXPECT_EQ(header.layerCode, c.layerCode);
        EXPECT_EQ(header.sampleRate(), c.sampleRate);
        EXPECT_EQ(header.channels(), c.channels);
        EXPECT_EQ(header.samples(), c.samples);
        if (c.length > 0) {
            EXPECT_EQ(audio::fullFrameLength(header, c.length), c.fullLength);
        }
    }
}

TEST(ParseHeader, FillsEveryField)
{
    // 1111 1111 1111 1010 | 1001 0111 | 0110 1110: MPEG-1 Layer III with CRC, index 9, 44.1 kHz,
    // padding, private bit, joint stereo, mode extension 2, copyright, original, emphasis 2.
    std::uint8_t bytes[] = { 0xFF, 0xFA, 0x93, 0x6E };
    audio::FrameHeader h;
    ASSERT_EQ(audio::parseHeader(bytes, 4, h), 417);
    EXPECT_EQ(h.syncKind, 1);
    EXPECT_EQ(h.id, 1);
    EXPECT_EQ(h.protection, 0);
    EXPECT_TRUE(h.hasCrc());
    EXPECT_EQ(h.bitRateIndex, 9);
    EXPECT_EQ(h.sampleRateIndex, 0);
    EXPECT_EQ(h.padding, 1);
    EXPECT_EQ(h.privateBit, 1);
    EXPECT_EQ(h.mode, 1);
    EXPECT_EQ(h.modeExtension, 2);
    EXPECT_EQ(h.copyright, 1);
    EXPECT_EQ(h.original, 1);
    EXPECT_EQ(h.emphasis, 2);

    std::uint8_t mpeg25[] = { 0xFF, 0xE2, 0x18, 0xC0 };
    ASSERT_GT(audio::parseHeader(mpeg25, 4, h), 0);
    EXPECT_EQ(h.syncKind, 2);
    EXPECT_EQ(h.id, 0);
}

TEST(ParseHeader, NeedsFourBytes)
{
    std::uint8_t bytes[] = { 0xFF, 0xFB, 0x90, 0x00 };
    audio::FrameHeader h;
    EXPECT_EQ(audio::parseHeader(bytes, 3, h), 0);
    EXPECT_EQ(audio::parseHeader(bytes, 0, h), 0);
}

namespace {

// A stream of free-format MPEG-1 Layer III frames at 44.1 kHz: `lengths` without padding slot,
// and the padding bit of each frame.
std::vector<std::uint8_t> freeFormatStream(std::vector<std::pair<int, int>> const& frames)
{
    std::vector<std::uint8_t> bytes;
    for (auto [length, padding] : frames) {
        std::size_t start = bytes.size();
        bytes.resize(start + static_cast<std::size_t>(length + padding), 0x55);
        bytes[start] = 0xFF;
        bytes[start + 1] = 0xFB;
        bytes[start + 2] = static_cast<std::uint8_t>(padding << 1);
        bytes[start + 3] = 0x00;
    }
    return bytes;
}

}

TEST(ParseHeader, FreeFormatLengthIsTheDistanceToTheNextHeader)
{
    auto stream = freeFormatStream({ { 300, 0 }, { 300, 1 }, { 300, 0 }, { 300, 0 } });
    audio::FrameHeader h;
    int bitRate = 0;
    EXPECT_EQ(audio::headerBitRate(stream.data(), stream.size(), h, bitRate), 300);
    EXPECT_EQ(bitRate, 300 * 44100 / 144);
    // The padded frame: the distance less its padding slot.
    EXPECT_EQ(audio::headerBitRate(stream.data() + 300, stream.size() - 300, h, bitRate), 300);
    EXPECT_EQ(h.padding, 1);
}

TEST(ParseHeader, FreeFormatPassesOverFalseHeadersInsideTheFrame)
{
    auto stream = freeFormatStream({ { 400, 0 }, { 400, 0 }, { 400, 0 } });
    // A look-alike header 100 bytes in, with no second one 100 bytes further on.
    stream[100] = 0xFF;
    stream[101] = 0xFB;
    stream[102] = 0x00;
    audio::FrameHeader h;
    EXPECT_EQ(audio::parseHeader(stream.data(), stream.size(), h), 400);
}

TEST(ParseHeader, FreeFormatWithoutAFollowingHeaderIsRejected)
{
    auto stream = freeFormatStream({ { 300, 0 } });
    audio::FrameHeader h;
    EXPECT_EQ(audio::parseHeader(stream.data(), stream.size(), h), 0);
    // A next header farther than 2000 bytes away is out of the search.
    auto far = freeFormatStream({ { 2100, 0 }, { 2100, 0 } });
    EXPECT_EQ(audio::parseHeader(far.data(), far.size(), h), 0);
}

TEST(MpegTables, SampleRatesAndFrameSizesPerVersion)
{
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg1, 0), 44100);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg1, 1), 48000);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg1, 2), 32000);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg2, 0), 22050);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg2, 2), 16000);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg25, 1), 12000);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg25, 2), 8000);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionMpeg1, 3), 0);
    EXPECT_EQ(audio::sampleRateHz(audio::kVersionReserved, 0), 0);
    EXPECT_EQ(audio::samplesPerFrame(audio::kVersionMpeg25, audio::kLayerIII), 576);
    EXPECT_EQ(audio::samplesPerFrame(audio::kVersionMpeg2, audio::kLayerII), 1152);
    EXPECT_EQ(audio::samplesPerFrame(audio::kVersionMpeg2, audio::kLayerI), 384);
    EXPECT_EQ(audio::bitRateKbps(0, audio::kLayerI, 14), 256);
    EXPECT_EQ(audio::bitRateKbps(1, audio::kLayerII, 1), 32);
    EXPECT_EQ(audio::bitRateKbps(1, audio::kLayerIII, 14), 320);
    EXPECT_EQ(audio::bitRateKbps(0, audio::kLayerIII, 14), 160);
}
