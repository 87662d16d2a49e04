#include "audio/probe/ProbeWav.h"

#include "WavBytes.h"
#include "support/Run.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

namespace {

std::string const readError = "Read file %s error.\n";
std::string const formatError = "Wave format of file %s is not supported. Must in 44100Hz, 16 bits, stereo format.";

std::string withPath(std::string const& text, std::filesystem::path const& path)
{
    std::string result = text;
    result.replace(result.find("%s"), 2, path.string());
    return result;
}

Result<core::LayoutEntry> probeBytes(TempDir const& dir, std::string const& bytes, std::string const& name = "track.wav")
{
    return audio::probeWav(core::AddRequest { dir.write(name, bytes), "", "", true });
}

std::string const stereoFormat = chunk("fmt ", formatBody(2, 44100, 16));

}

// Lengths are whole seconds plus one; sizes beyond the end of the file measure what is there.
TEST(ProbeWav, MeasuredLengths)
{
    struct Case {
        char const* what;
        std::string bytes;
        std::uint32_t cdBytes;
        char const* formatInfo;
    };
    Case const cases[] = {
        { "one second of CD audio", riffWave(stereoFormat + chunk("data", silence(176400))), 352800, "44100hz, 16 Bits,  Stereo" },
        { "22050 Hz mono counts double at the doubled rate", riffWave(chunk("fmt ", formatBody(1, 22050, 16)) + chunk("data", silence(441000))),
            1940400, "22050hz, 16 Bits,  Single channel" },
        { "empty data chunk", riffWave(stereoFormat + chunk("data", "")), 176400, "44100hz, 16 Bits,  Stereo" },
        { "several data chunks add up", riffWave(stereoFormat + chunk("data", silence(100000)) + chunk("data", silence(76400))), 352800,
            "44100hz, 16 Bits,  Stereo" },
        { "a stored rate of 0 counts as 44100", riffWave(chunk("fmt ", formatBody(2, 0, 16)) + chunk("data", silence(176400))), 352800,
            "0hz, 16 Bits,  Stereo" },
        { "48000 Hz", riffWave(chunk("fmt ", formatBody(2, 48000, 16)) + chunk("data", silence(480000))), 529200, "48000hz, 16 Bits,  Stereo" },
        { "WAVE_FORMAT_EXTENSIBLE with a 40-byte format", riffWave(chunk("fmt ", formatBody(2, 44100, 16, 40, 0xFFFE)) + chunk("data", silence(176400 * 2))),
            529200, "44100hz, 16 Bits,  Stereo" },
        { "18-byte format", riffWave(chunk("fmt ", formatBody(2, 44100, 16, 18)) + chunk("data", silence(4))), 176400, "44100hz, 16 Bits,  Stereo" },
        { "LIST/INFO before the format", riffWave(chunk("LIST", "INFOINAM" + le32(6) + "title\0") + stereoFormat + chunk("data", silence(176400))),
            352800, "44100hz, 16 Bits,  Stereo" },
        // A streaming writer leaves both sizes at their largest value.
        { "RIFF and data sizes unknown", riffWave(stereoFormat + chunk("data", silence(176400 * 2), Pad::Written, 0xFFFFFFFF), 0xFFFFFFFF), 529200,
            "44100hz, 16 Bits,  Stereo" },
        { "RIFF size larger than the file", riffWave(stereoFormat + chunk("data", silence(176400)), 10000000), 352800, "44100hz, 16 Bits,  Stereo" },
        { "file cut inside the data chunk", riffWave(stereoFormat + chunk("data", silence(176400 * 3))).substr(0, 44 + 176400), 352800,
            "44100hz, 16 Bits,  Stereo" },
        { "cut trailing chunk after the data", riffWave(stereoFormat + chunk("data", silence(176400)) + chunk("LIST", "INFO", Pad::Written, 1000)),
            352800, "44100hz, 16 Bits,  Stereo" },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = probeBytes(dir, c.bytes);
        if (!entry) {
            ADD_FAILURE() << entry.error().text;
            continue;
        }
        EXPECT_EQ(entry->cdBytes, c.cdBytes);
        EXPECT_EQ(entry->formatInfo, c.formatInfo);
    }
}

TEST(ProbeWav, OddSizedChunksWithAndWithoutTheirPadByte)
{
    // RIFF pads every odd-sized chunk to an even length; some writers forget it. Either way the
    // data chunk behind must be found with its full size.
    struct Case {
        char const* what;
        std::string chunks;
    };
    Case const cases[] = {
        { "padded odd chunk before fmt", chunk("LIST", "INFOx", Pad::Written) + stereoFormat + chunk("data", silence(176400)) },
        { "unpadded odd chunk before fmt", chunk("LIST", "INFOx", Pad::Forgotten) + stereoFormat + chunk("data", silence(176400)) },
        { "unpadded odd chunk before data", stereoFormat + chunk("note", "abc", Pad::Forgotten) + chunk("data", silence(176400)) },
        { "padded odd chunk whose pad is followed by letters", stereoFormat + chunk("note", "abc", Pad::Written) + chunk("data", silence(176400)) },
        // The bytes "ata" and the low byte of the size ('A' = 0x41 in a size of 0x2B141)
        // also look like an id one byte on; "data" itself is the better reading.
        { "unpadded odd chunk before a data chunk whose size starts with a letter", stereoFormat + chunk("note", "abc", Pad::Forgotten) + chunk("data", silence(0x2B141 + 1), Pad::Written, 0x2B141) },
        { "odd data chunk, padded, then more", stereoFormat + chunk("data", silence(176401)) + chunk("LIST", "INFO") },
        { "odd data chunk, unpadded, then more", stereoFormat + chunk("data", silence(176401), Pad::Forgotten) + chunk("LIST", "INFO") },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto entry = probeBytes(dir, riffWave(c.chunks));
        if (!entry) {
            ADD_FAILURE() << entry.error().text;
            continue;
        }
        EXPECT_EQ(entry->cdBytes, 352800u);
    }
}

TEST(ProbeWav, DamagedAndUnsupportedFilesGetTheirMessages)
{
    struct Case {
        char const* what;
        std::string bytes;
        std::string const& message;
    };
    Case const cases[] = {
        { "empty file", "", readError },
        { "a few bytes", "RIF", readError },
        { "not RIFF", "RIFX" + le32(100) + "WAVE" + stereoFormat, formatError },
        { "not WAVE", "RIFF" + le32(100) + "AVI " + stereoFormat, formatError },
        { "cut inside a chunk header", riffWave(stereoFormat + "dat"), readError },
        { "cut inside the format chunk", riffWave(chunk("fmt ", formatBody(2, 44100, 16)).substr(0, 16)), readError },
        { "12-byte format", riffWave(chunk("fmt ", formatBody(2, 44100, 16, 12)) + chunk("data", silence(4))), formatError },
        { "14-byte format has no bits per sample", riffWave(chunk("fmt ", formatBody(2, 44100, 16, 14)) + chunk("data", silence(4))), formatError },
        { "8 bits", riffWave(chunk("fmt ", formatBody(2, 44100, 8)) + chunk("data", silence(4))), formatError },
        { "24 bits", riffWave(chunk("fmt ", formatBody(2, 44100, 24)) + chunk("data", silence(6))), formatError },
        { "six channels", riffWave(chunk("fmt ", formatBody(6, 44100, 16)) + chunk("data", silence(12))), formatError },
        { "no format chunk", riffWave(chunk("data", silence(176400))), formatError },
        { "no data chunk", riffWave(stereoFormat), formatError },
        { "RIFF size too small for any chunk", riffWave(stereoFormat + chunk("data", silence(8)), 3), formatError },
        { "chunk size that wraps 32-bit sums", riffWave(chunk("LIST", "INFO", Pad::Written, 0xFFFFFFF8) + stereoFormat + chunk("data", silence(8)), 0xFFFFFFFF),
            formatError },
    };
    TempDir dir;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = dir.write("bad.wav", c.bytes);
        auto entry = audio::probeWav(core::AddRequest { path, "", "", true });
        if (entry) {
            ADD_FAILURE() << "accepted, " << entry->cdBytes << " bytes";
            continue;
        }
        EXPECT_EQ(entry.error().text, withPath(c.message, path));
    }
}

TEST(ProbeWav, EntryFieldsComeFromTheRequestAndTheFileName)
{
    TempDir dir;
    auto path = dir.write("Some Artist - A.Song.wav", riffWave(stereoFormat + chunk("data", silence(4))));
    auto entry = audio::probeWav(core::AddRequest { path, "Imported Artist", "Imported Album", false });
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, "Some Artist - A.Song");
    EXPECT_EQ(entry->artist, "Imported Artist");
    EXPECT_EQ(entry->album, "Imported Album");
    EXPECT_EQ(entry->path, path.string());
    EXPECT_EQ(entry->type, core::SourceType::Wav);
    EXPECT_EQ(entry->measured, core::LengthKind::Measured);
    EXPECT_FALSE(entry->checked);

    auto missing = audio::probeWav(core::AddRequest { dir / "missing.wav", "", "", true });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text, "Can't open file " + (dir / "missing.wav").string() + ".\n");
}

TEST(ProbeWav, FilesWrittenBySoxAndFfmpeg)
{
    // Independent writers: sox writes a plain header (and WAVE_FORMAT_EXTENSIBLE for more than
    // two channels, not used here); ffmpeg puts a LIST/INFO chunk with the title before the data.
    if (!haveProgram("sox") || !haveProgram("ffmpeg"))
        GTEST_SKIP() << "sox or ffmpeg is not installed";
    TempDir dir;
    auto mono = dir / "mono.wav";
    ASSERT_EQ(runCommand("sox -R -D -r 22050 -c 1 -n -b 16 " + shellQuote(mono.string()) + " synth 10 sine 440").exitStatus, 0);
    auto tagged = dir / "tagged.wav";
    ASSERT_EQ(runCommand("ffmpeg -v error -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=2.5 -ac 2 -metadata title=odd "
                         + shellQuote(tagged.string())).exitStatus, 0);

    auto monoEntry = audio::probeWav(core::AddRequest { mono, "", "", true });
    ASSERT_TRUE(monoEntry) << monoEntry.error().text;
    EXPECT_EQ(monoEntry->cdBytes, 11 * 176400u);
    EXPECT_EQ(monoEntry->formatInfo, "22050hz, 16 Bits,  Single channel");

    auto taggedEntry = audio::probeWav(core::AddRequest { tagged, "", "", true });
    ASSERT_TRUE(taggedEntry) << taggedEntry.error().text;
    EXPECT_EQ(taggedEntry->cdBytes, 3 * 176400u);
    EXPECT_EQ(taggedEntry->formatInfo, "48000hz, 16 Bits,  Stereo");
}
