/*
 * Tests how row names, window title, artist and album are built from three sources. freshDiscNames
 * gives the defaults, applyCachedInfo overlays what the INI cache holds, and applyReadDecision
 * applies a lookup result and stores it through a DiscInfoCache. Tests that use a cache file check
 * both the names and the file's exact text, so the path from lookup to file to a later load is
 * covered.
 */
#include "rip/cache/DiscNames.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace zd {
namespace {

using test::readFile;
using test::TempDir;

// Passes the lookup result through decideAfterRead, so tests get the decision the code acts on,
// including its message.
rip::ReadDecision readOf(std::string discTitle, std::vector<rip::CddbTrackTitle> titles)
{
    return rip::decideAfterRead({ 210, std::move(discTitle), std::move(titles) });
}

TEST(DiscNames, FreshRowsAndWindowTitle)
{
    rip::DiscNames names = rip::freshDiscNames(3);
    EXPECT_EQ(names.windowTitle, "Import Audio CD Tracks");
    // Default row names are two-digit and count from 01, while track keys count from 0.
    EXPECT_EQ(names.rowTitles, (std::vector<std::string> { "Track 01", "Track 02", "Track 03" }));
    EXPECT_TRUE(names.artist.empty());
    EXPECT_TRUE(names.album.empty());
}

TEST(DiscNames, CacheKeyOneChangesOnlyTheSecondRow)
{
    TempDir dir;
    auto file = dir.write("Cdplayer.ini", "[94200]\n1=Only Me\n");
    rip::DiscNames names = rip::freshDiscNames(4);
    rip::applyCachedInfo(names, rip::DiscInfoCache(file, rip::CacheUse::On).load(0x094200, 4));
    // Key 1 is the second row; with no artist or album the window title stays the plain default.
    EXPECT_EQ(names.rowTitles, (std::vector<std::string> { "Track 01", "Only Me", "Track 03", "Track 04" }));
    EXPECT_EQ(names.windowTitle, "Import Audio CD Tracks");
}

TEST(DiscNames, ReadSetsRowsByTrackNumberAndStoresEveryTitle)
{
    TempDir dir;
    auto file = dir / "Cdplayer.ini";
    rip::DiscInfoCache cache(file, rip::CacheUse::On);
    rip::DiscNames names = rip::freshDiscNames(4);
    // Titles arrive out of order and one lies beyond the four rows: rows are set by track number
    // and 7 is ignored, yet the store keeps all three in the given order with NumTracks=3.
    auto stored = rip::applyReadDecision(names, readOf("Some Artist / Some Album", { { 3, "Fourth Song" }, { 7, "No Such Row" }, { 0, "First" } }),
        cache, 0x094200);
    ASSERT_TRUE(stored.ok()) << stored.error().text;
    // The disc title is split at " / " into artist and album.
    EXPECT_EQ(names.windowTitle, "Import Audio CD Tracks - (Some Artist / Some Album)");
    EXPECT_EQ(names.artist, "Some Artist");
    EXPECT_EQ(names.album, "Some Album");
    EXPECT_EQ(names.rowTitles, (std::vector<std::string> { "First", "Track 02", "Track 03", "Fourth Song" }));
    EXPECT_EQ(readFile(file), "[94200]\nArtist=Some Artist\nTitle=Some Album\n3=Fourth Song\n7=No Such Row\n0=First\nNumTracks=3\n");

    // The next refresh shows what the read found, without a lookup.
    rip::DiscNames again = rip::freshDiscNames(4);
    // Loading the same id from the cache rebuilds identical names, so a refresh needs no new
    // lookup.
    rip::applyCachedInfo(again, cache.load(0x094200, 4));
    EXPECT_EQ(again.windowTitle, names.windowTitle);
    EXPECT_EQ(again.artist, names.artist);
    EXPECT_EQ(again.album, names.album);
    EXPECT_EQ(again.rowTitles, names.rowTitles);
}

TEST(DiscNames, ReadWithoutDiscTitleKeepsArtistAndAlbumAndNothingFoundChangesNothing)
{
    TempDir dir;
    auto file = dir.write("Cdplayer.ini", "[10]\nArtist=Known\nTitle=Album\n");
    rip::DiscInfoCache cache(file, rip::CacheUse::On);
    rip::DiscNames names = rip::freshDiscNames(2);
    rip::applyCachedInfo(names, cache.load(0x10, 2));

    rip::DiscNames before = names;
    // An empty title and no tracks give the "No Match Found!" decision, which changes neither the
    // names nor the file.
    rip::ReadDecision nothing = readOf("", {});
    EXPECT_EQ(nothing.message, "No Match Found!");
    ASSERT_TRUE(rip::applyReadDecision(names, nothing, cache, 0x10).ok());
    EXPECT_EQ(names.rowTitles, before.rowTitles);
    EXPECT_EQ(names.windowTitle, before.windowTitle);
    EXPECT_EQ(readFile(file), "[10]\nArtist=Known\nTitle=Album\n");

    // Without a disc title the window shows empty parentheses and the artist keeps its cached
    // value; only the track key and NumTracks are added to the file.
    ASSERT_TRUE(rip::applyReadDecision(names, readOf("", { { 1, "Two" } }), cache, 0x10).ok());
    EXPECT_EQ(names.windowTitle, "Import Audio CD Tracks - ()");
    EXPECT_EQ(names.artist, "Known");
    EXPECT_EQ(names.rowTitles[1], "Two");
    EXPECT_EQ(readFile(file), "[10]\nArtist=Known\nTitle=Album\n1=Two\nNumTracks=1\n");
}

TEST(DiscNames, CacheOffStillUpdatesTheNames)
{
    TempDir dir;
    auto file = dir / "Cdplayer.ini";
    rip::DiscNames names = rip::freshDiscNames(1);
    // With the cache off the names are still updated and store succeeds without creating the file.
    ASSERT_TRUE(rip::applyReadDecision(names, readOf("A / B", { { 0, "C" } }), rip::DiscInfoCache(file, rip::CacheUse::Off), 1).ok());
    EXPECT_EQ(names.rowTitles[0], "C");
    EXPECT_FALSE(std::filesystem::exists(file));
}

}
}
