/*
 * Checks that core::expandPaths turns a mixed drop of folders, playlists and single files into one
 * ordered list of audio files. It also checks that an unreadable playlist is reported in failures
 * while the other paths are still walked.
 */
#include "core/layout/DroppedPaths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

TEST(DroppedPaths, FoldersPlaylistsAndFilesStandForTheirAudioFilesInOrder)
{
    TempDir dir;
    dir.write("album/02 b.mp3", "x");
    dir.write("album/01 a.WAV", "x");
    dir.write("album/cover.jpg", "x");
    dir.write("album/cd2/01 c.mp3", "x");
    dir.write("album/notes.txt", "x");
    auto playlist = dir.write("list.m3u", "one.mp3\nsub/two.wav\n");
    auto single = dir.write("song.ogg", "x"); // any single file is passed on; the add worker judges it
    // Only the audio files of the album come out, in name order with the cd2 sub-folder included,
    // and the upper-case WAV extension counts. Playlist lines resolve against the playlist's
    // folder.
    auto expanded = core::expandPaths({ dir / "album", playlist, single, dir / "album" });
    std::vector<std::filesystem::path> const expected = {
        dir / "album/01 a.WAV", dir / "album/02 b.mp3", dir / "album/cd2/01 c.mp3",
        dir / "one.mp3", dir / "sub/two.wav", single,
    };
    EXPECT_EQ(expanded.files, expected) << "a folder named twice is walked once";
    EXPECT_TRUE(expanded.failures.empty());
}

TEST(DroppedPaths, UnreadablePlaylistsAreReportedAndAStopEndsTheWalk)
{
    TempDir dir;
    dir.write("music/a.mp3", "x");
    auto expanded = core::expandPaths({ dir / "missing.m3u", dir / "music" });
    ASSERT_EQ(expanded.failures.size(), 1u);
    EXPECT_NE(expanded.failures[0].find("missing.m3u"), std::string::npos) << expanded.failures[0];
    EXPECT_EQ(expanded.files, std::vector<std::filesystem::path> { dir / "music/a.mp3" });

    // A stop set before the call makes the walk return no files at all.
    core::Event stop;
    stop.set();
    EXPECT_TRUE(core::expandPaths({ dir / "music" }, &stop).files.empty());
}
