/*
 * Tests the disc id used as the INI section name and the INI cache of disc titles. The id packs
 * each track's MSF start as minute<<16 | second<<8 | frame and sums the values in 32 bits; the
 * section name is that sum in lowercase hex without leading zeros. The cache tests write files
 * with LF or CRLF endings, call store and load, and compare the file text byte for byte. They
 * cover what is stored, what is kept of other sections and keys, and how values are cleaned and
 * cut. They also cover a cache that is off, a missing file, and a path that is blocked.
 */
#include "rip/cache/CacheDiscId.h"
#include "rip/cache/DiscInfoCache.h"

#include "core/app/AppPaths.h"
#include "core/settings/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace zd {
namespace {

using test::readFile;
using test::TempDir;

// ADR/CONTROL bytes as READ TOC reports them: ADR 1 with an audio track, and with a data track.
constexpr std::uint8_t kAudioTrack = 0x10;
// Bit 0x40 is clear in both values, so both kinds of track count toward the id.
constexpr std::uint8_t kDataTrack = 0x14;

// Tracks at 00:02:00, 03:22:00, 06:42:00 (ADR/CONTROL 0x10, audio), lead-out 10:02:00.
disc::DiscToc threeTrackDisc()
{
    // LBA 0, 15000 and 30000 plus 150 frames give 00:02:00, 03:22:00 and 06:42:00; for example
    // 15150 frames are 3 minutes (13500) and 22 seconds (1650).
    return { { { 1, 0, kAudioTrack }, { 2, 15000, kAudioTrack }, { 3, 30000, kAudioTrack } }, 45000 };
}

TEST(CacheDiscId, SumsTheMsfAddressesOfTheTracks)
{
    std::uint32_t id = rip::computeCacheDiscId(threeTrackDisc());
    // 00:02:00 packs as 0x000200 and 03:22:00 as 0x031600, since 22 is 0x16.
    EXPECT_EQ(id, 0x000200u + 0x031600u + 0x062A00u);
    EXPECT_EQ(id, 0x094200u);
    EXPECT_EQ(rip::cacheSectionName(id), "94200");

    // The rule leaves out a descriptor with bit 0x40 of its ADR/CONTROL byte as the drive reports
    // it: a data track reported as 0x14 (ADR 1, CONTROL 4) counts, as in other programs' cache
    // files; one with 0x40 set does not. The lead-out never counts.
    disc::DiscToc withData = threeTrackDisc();
    // 40150 frames are 8 minutes (36000), 55 seconds (4125) and 25 frames, packed as 0x083719.
    withData.tracks.push_back({ 4, 40000, kDataTrack }); // 08:55:25
    withData.leadOutLba = 60000;
    EXPECT_EQ(rip::computeCacheDiscId(withData), 0x094200u + 0x083719u);
    // 0x41 has bit 0x40 set, so the track no longer counts; the lead-out at 60000 never did.
    withData.tracks.back().adrControl = 0x41;
    EXPECT_EQ(rip::computeCacheDiscId(withData), 0x094200u);

    // No tracks sum to 0, and 0 is named "0", not an empty string.
    EXPECT_EQ(rip::computeCacheDiscId({ {}, 100 }), 0u);
    EXPECT_EQ(rip::cacheSectionName(0), "0");
    EXPECT_EQ(rip::cacheSectionName(0xDEADBEEF), "deadbeef");
}

TEST(CacheDiscId, WrapsAtThirtyTwoBits)
{
    // No real disc comes near it (99 tracks at 99 minutes sum to about 0x26000000), but a faulty
    // drive's addresses may: the sum wraps instead of overflowing.
    std::int32_t far = 40000 * 4500 - 150; // 40000:00:00
    disc::DiscToc toc { { { 1, far, kAudioTrack }, { 2, far + 1, kAudioTrack } }, far + 2 };
    // The two starts pack to 40000<<16 and (40000<<16) | 1; their sum exceeds 32 bits and the id
    // keeps only the low 32.
    std::uint64_t wide = (40000ull << 16) * 2 + 1;
    EXPECT_EQ(rip::computeCacheDiscId(toc), static_cast<std::uint32_t>(wide));
    // LBA INT32_MAX plus 150 needs 64-bit arithmetic; the expected minute is computed that way, so
    // the conversion must not overflow either.
    EXPECT_EQ(disc::Msf::fromLba(INT32_MAX).minute, static_cast<int>((INT32_MAX + 150ll) / 4500));
}

TEST(DiscInfoCache, StoreWritesTheKeysInOrderAndKeepsOtherDiscs)
{
    TempDir dir;
    auto file = dir.write("Cdplayer.ini", "[1a2b]\r\nArtist=Other\r\n");
    rip::DiscInfoCache cache(file, rip::CacheUse::On);
    // Track keys are written in the order given, after Artist and Title and before NumTracks,
    // which counts the entries passed.
    auto stored = cache.store(0x094200, "Some Artist", "Some Album", { { 0, "First Song" }, { 2, "Third Song" }, { 1, "Second Song" } });
    ASSERT_TRUE(stored.ok()) << stored.error().text;
    // The other section's CRLF comes back as LF, and the new section is appended after it.
    EXPECT_EQ(readFile(file),
        "[1a2b]\nArtist=Other\n"
        "[94200]\nArtist=Some Artist\nTitle=Some Album\n0=First Song\n2=Third Song\n1=Second Song\nNumTracks=3\n");

    // A second read overwrites what it names and leaves the rest.
    ASSERT_TRUE(cache.store(0x094200, "New Artist", "", { { 1, "Changed" } }).ok());
    std::string text = readFile(file);
    EXPECT_NE(text.find("Artist=New Artist\nTitle=\n0=First Song\n2=Third Song\n1=Changed\nNumTracks=1\n"), std::string::npos) << text;
}

TEST(DiscInfoCache, LoadFillsArtistAlbumWindowTitleAndRows)
{
    TempDir dir;
    // Keys match regardless of case, key 7 lies beyond the three rows and is dropped, and
    // NumTracks does not size the result.
    auto file = dir.write("Cdplayer.ini",
        "[94200]\r\nartist=Some Artist\r\nTITLE=Some Album\r\n0=First Song\r\n2=Third Song\r\n7=Beyond The Rows\r\nNumTracks=99\r\n");
    rip::CachedDiscInfo info = rip::DiscInfoCache(file, rip::CacheUse::On).load(0x094200, 3);
    EXPECT_EQ(info.artist, "Some Artist");
    EXPECT_EQ(info.album, "Some Album");
    EXPECT_EQ(info.windowTitle, "Import Audio CD Tracks - (Some Artist / Some Album)");
    // The row count comes from the argument; a missing key gives nullopt, not an empty string.
    EXPECT_EQ(info.rowTitles, (std::vector<std::optional<std::string>> { "First Song", std::nullopt, "Third Song" }));
}

TEST(DiscInfoCache, TitleWithoutArtistKeepsTheSeparator)
{
    TempDir dir;
    auto file = dir.write("Cdplayer.ini", "[94200]\nTitle=Greatest\n");
    rip::CachedDiscInfo info = rip::DiscInfoCache(file, rip::CacheUse::On).load(0x094200, 3);
    EXPECT_FALSE(info.artist);
    EXPECT_EQ(info.album, "Greatest");
    // A missing artist still keeps the " / " separator; an artist with an empty Title shows the
    // artist alone.
    EXPECT_EQ(info.windowTitle, "Import Audio CD Tracks - ( / Greatest)");

    auto artistOnly = dir.write("artist.ini", "[94200]\nArtist=Solo\nTitle=\n");
    EXPECT_EQ(rip::DiscInfoCache(artistOnly, rip::CacheUse::On).load(0x094200, 0).windowTitle, "Import Audio CD Tracks - (Solo)");
}

TEST(DiscInfoCache, KeyOneChangesOnlyTheSecondOfFourRows)
{
    TempDir dir;
    auto file = dir.write("Cdplayer.ini", "[94200]\n1=Only Me\n");
    rip::CachedDiscInfo info = rip::DiscInfoCache(file, rip::CacheUse::On).load(0x094200, 4);
    EXPECT_EQ(info.rowTitles, (std::vector<std::optional<std::string>> { std::nullopt, "Only Me", std::nullopt, std::nullopt }));
    // Track keys alone make no window title.
    EXPECT_FALSE(info.windowTitle);
    EXPECT_FALSE(info.artist);
    EXPECT_FALSE(info.album);
}

TEST(DiscInfoCache, SwitchedOffItNeitherReadsNorWrites)
{
    TempDir dir;
    auto file = dir.write("Cdplayer.ini", "[94200]\nArtist=Cached\n0=Cached Song\n");
    core::Settings settings;
    settings.useCdPlayerIni = false;
    // Off, load returns empty rows of the requested count and store reports success without
    // touching the file.
    rip::DiscInfoCache cache(file, rip::cacheUseFrom(settings));
    rip::CachedDiscInfo info = cache.load(0x094200, 2);
    EXPECT_FALSE(info.artist);
    EXPECT_EQ(info.rowTitles, (std::vector<std::optional<std::string>> { std::nullopt, std::nullopt }));
    ASSERT_TRUE(cache.store(0x094200, "New", "New", { { 0, "New" } }).ok());
    EXPECT_EQ(readFile(file), "[94200]\nArtist=Cached\n0=Cached Song\n");

    auto absent = dir / "absent" / "Cdplayer.ini";
    // Off, store does not even create the missing directories.
    ASSERT_TRUE(rip::DiscInfoCache(absent, rip::CacheUse::Off).store(1, "a", "b", {}).ok());
    EXPECT_FALSE(std::filesystem::exists(absent));
    settings.useCdPlayerIni = true;
    EXPECT_EQ(rip::cacheUseFrom(settings), rip::CacheUse::On);
}

TEST(DiscInfoCache, MissingFileReadsEmptyAndStoreCreatesIt)
{
    TempDir dir;
    // Two folder levels are missing: load yields empty info, and store creates the folders and the
    // file.
    auto file = dir / "config" / "zudevadud" / "Cdplayer.ini";
    rip::DiscInfoCache cache(file, rip::CacheUse::On);
    rip::CachedDiscInfo info = cache.load(0x094200, 2);
    EXPECT_FALSE(info.windowTitle);
    EXPECT_EQ(info.rowTitles.size(), 2u);
    ASSERT_TRUE(cache.store(0x094200, "A", "B", { { 0, "C" } }).ok());
    rip::CachedDiscInfo back = cache.load(0x094200, 1);
    EXPECT_EQ(back.windowTitle, "Import Audio CD Tracks - (A / B)");
    EXPECT_EQ(back.rowTitles[0], "C");
}

TEST(DiscInfoCache, UnreadableFileIsLeftAloneAndValuesStayOnTheirLines)
{
    TempDir dir;
    // A folder where the file should be: it cannot be read, and must not be replaced.
    auto blocked = dir / "Cdplayer.ini";
    // A directory at the file path makes reading fail; store must fail rather than replace the
    // directory.
    std::filesystem::create_directories(blocked);
    auto stored = rip::DiscInfoCache(blocked, rip::CacheUse::On).store(1, "A", "B", {});
    EXPECT_FALSE(stored.ok());
    EXPECT_TRUE(std::filesystem::is_directory(blocked));

    auto file = dir / "lines.ini";
    rip::DiscInfoCache cache(file, rip::CacheUse::On);
    // CR, LF and tab each become a space and the 0x01 byte is dropped, so a value cannot start a
    // new key or section; CRLF turns into two spaces.
    ASSERT_TRUE(cache.store(0x10, "Two\nLines", "Evil\r\n[10]\r\nArtist=Injected", { { 0, "Tab\tand\x01" } }).ok());
    rip::CachedDiscInfo info = cache.load(0x10, 1);
    EXPECT_EQ(info.artist, "Two Lines");
    EXPECT_EQ(info.album, "Evil  [10]  Artist=Injected");
    EXPECT_EQ(info.rowTitles[0], "Tab and");
}

TEST(DiscInfoCache, ValuesComeBackCutTo254Bytes)
{
    TempDir dir;
    std::string longTitle;
    for (int i = 0; i < 200; ++i)
        longTitle += "\xC3\xA9"; // 400 bytes of UTF-8
    // Both values exceed 254 bytes: 300 ASCII bytes, and 400 bytes of two-byte UTF-8 sequences.
    auto file = dir.write("Cdplayer.ini", "[5]\nArtist=" + std::string(300, 'a') + "\n0=" + longTitle + "\n");
    rip::CachedDiscInfo info = rip::DiscInfoCache(file, rip::CacheUse::On).load(5, 1);
    EXPECT_EQ(info.artist->size(), 254u);
    EXPECT_EQ(info.rowTitles[0]->size(), 254u);
    // 254 bytes hold 127 whole sequences, so the last two bytes form one complete sequence.
    EXPECT_EQ(info.rowTitles[0]->substr(252), "\xC3\xA9");
}

TEST(DiscInfoCache, LivesInTheUsersConfigurationFolder)
{
    core::AppPaths paths = core::AppPaths::forDirectory("/opt/zudevadud");
    paths.userConfigDir = "/home/someone/.config/zudevadud";
    // The cache file follows userConfigDir, not the installation directory passed to forDirectory.
    EXPECT_EQ(paths.discCacheFile(), std::filesystem::path("/home/someone/.config/zudevadud/Cdplayer.ini"));
}

}
}
