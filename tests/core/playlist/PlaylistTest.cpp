/*
 * Tests the exact M3U and PLS text written for layout entries and how playlist lines turn into
 * file paths. It also tests reading both formats back, including damaged, huge and missing files.
 * Finally it covers core::LayoutDocument, which ties a LayoutModel, an AddQueue and a set of
 * dialogs into new, open and save. ScriptedDialogs plays the user's answers so each dialog choice
 * can be set before the call, and opened playlists feed the add queue rather than the layout
 * itself.
 */
#include "core/layout/LayoutText.h"
#include "core/playlist/LayoutDocument.h"
#include "core/playlist/PlaylistPaths.h"
#include "core/playlist/PlaylistReader.h"
#include "core/playlist/PlaylistWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd;
using Paths = std::vector<std::filesystem::path>;

namespace {

// Makes a checked, measured entry with its length given in seconds, so written lengths come out as
// those same seconds.
core::LayoutEntry track(std::string path, std::string title, std::string artist, std::uint32_t seconds)
{
    core::LayoutEntry e;
    e.path = std::move(path);
    e.title = std::move(title);
    e.artist = std::move(artist);
    e.cdBytes = seconds * core::kCdBytesPerSecond;
    e.measured = core::LengthKind::Measured;
    e.checked = true;
    return e;
}

}

TEST(Playlist, WrittenTextsByteForByte)
{
    core::LayoutEntry a = track("/m/a.mp3", "Song", "Band", 201);
    core::LayoutEntry b = track("/m/b.wav", "Alone", "", 11);
    core::LayoutEntry c = track("/m/c d.mp3", "", "Ignored", 60);
    std::vector<core::LayoutEntry const*> entries { &a, &b, &c };

    // An empty artist is written as Unknown Artist. With no title, the file name without extension
    // stands alone and the artist is dropped, as for c d.
    EXPECT_EQ(core::m3uText(entries), "#EXTM3U\n"
                                "#EXTINF:201, Band - Song\n/m/a.mp3\n"
                                "#EXTINF:11, Unknown Artist - Alone\n/m/b.wav\n"
                                "#EXTINF:60, c d\n/m/c d.mp3\n");
    // PLS keys are numbered from 1 in entry order, and the count and version close the file.
    EXPECT_EQ(core::plsText(entries), "[playlist]\n"
                                "File1=/m/a.mp3\nTitle1=Band - Song\nLength1=201\n"
                                "File2=/m/b.wav\nTitle2=Unknown Artist - Alone\nLength2=11\n"
                                "File3=/m/c d.mp3\nTitle3=c d\nLength3=60\n"
                                "NumberOfEntries=3\nVersion=2\n");
    EXPECT_EQ(core::m3uText({}), "#EXTM3U\n");
    EXPECT_EQ(core::plsText({}), "[playlist]\nNumberOfEntries=0\nVersion=2\n");
}

TEST(Playlist, PathResolution)
{
    std::filesystem::path const list = "/home/u/lists/a.m3u";
    // Backslashes count as separators and a leading separator makes a path absolute. Anything else
    // is joined to the playlist's folder without folding .. away, and letter case is kept.
    std::pair<char const*, char const*> const cases[] = {
        { "..\\b.mp3", "/home/u/lists/../b.mp3" },
        { "../b.mp3", "/home/u/lists/../b.mp3" },
        { "\\m\\c.mp3", "/m/c.mp3" },
        { "/m/c.mp3", "/m/c.mp3" },
        { "E:\\x.mp3", "/home/u/lists/E:/x.mp3" }, // a drive letter means nothing here: relative
        { "E:/x.mp3", "/home/u/lists/E:/x.mp3" },
        { "sub\\d.mp3", "/home/u/lists/sub/d.mp3" },
        { "Sub/Mixed Case.MP3", "/home/u/lists/Sub/Mixed Case.MP3" },
    };
    for (auto const& [line, expected] : cases)
        EXPECT_EQ(core::resolvePlaylistPath(list, line), expected) << line;
}

TEST(Playlist, ReadingM3uSkipsCommentsBlanksAndAddresses)
{
    std::string longName(400, 'n');
    // CR line ends, blank or space-only lines, # comments and lines with an address scheme in
    // either case are skipped. Surrounding spaces are trimmed, and a 400-character name is kept
    // whole.
    std::string text = "#EXTM3U\r\n\r\n   \n#EXTINF:10, x\r\n  one.mp3  \r\nHTTP://radio/stream\nftp://h/f.mp3\n"
                       "Two.MP3\n"
        + longName + ".mp3\n";
    EXPECT_EQ(core::parseM3u("/l/p.m3u", text), (Paths { "/l/one.mp3", "/l/Two.MP3", "/l/" + longName + ".mp3" }));
}

TEST(Playlist, AByteOrderMarkIsNotPartOfTheFirstLine)
{
    std::string const bom = "\xEF\xBB\xBF";
    // Without stripping the mark, #EXTM3U would not be seen as a comment and the first name would
    // carry the extra bytes.
    EXPECT_EQ(core::parseM3u("/l/p.m3u", bom + "#EXTM3U\none.mp3\n"), (Paths { "/l/one.mp3" }));
    EXPECT_EQ(core::parseM3u("/l/p.m3u", bom + "first.mp3\n"), (Paths { "/l/first.mp3" }));
    EXPECT_EQ(core::parsePls("/l/p.pls", bom + "File1=a.mp3\n"), (Paths { "/l/a.mp3" }));
}

TEST(Playlist, ReadingPlsTakesFileKeysInLineOrder)
{
    std::string text = "[playlist]\nFile2=/m/second.mp3\nTitle2=x\n  [other]  \nFile1=first.mp3\nfile3=/m/lower.mp3\n"
                       "FileX=HTTP://caps/is/a/path\nFile4=http://radio\nLength1=3\nFile5=\nNumberOfEntries=9\njunk\n";
    EXPECT_EQ(core::parsePls("/l/p.pls", text), (Paths { "/m/second.mp3", "/l/first.mp3", "/l/HTTP:/caps/is/a/path" }));
    // A playlist with no File keys reads as empty, not as an error.
    EXPECT_TRUE(core::parsePls("/l/p.pls", "[playlist]\nTitle1=x\nNumberOfEntries=1\n").empty());
}

TEST(Playlist, WrittenPlaylistsReadBackToTheSameFiles)
{
    test::TempDir dir;
    core::LayoutEntry a = track((dir / "x y/a.mp3").string(), "A", "", 10);
    // The byte 0xFF makes the name invalid UTF-8, checking that such a name survives the round
    // trip.
    core::LayoutEntry b = track((dir / "b\xFF.wav").string(), "", "", 10); // a name that is not UTF-8
    std::vector<core::LayoutEntry const*> entries { &a, &b };
    // The format follows the extension, matched regardless of case, as list.PLS shows.
    for (char const* name : { "list.m3u", "list.PLS" }) {
        ASSERT_TRUE(core::writePlaylist(dir / name, entries).ok()) << name;
        auto read = core::readPlaylist(dir / name);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value(), (Paths { a.path, b.path })) << name;
    }
}

TEST(Playlist, BadPlaylistsNeverBreakReading)
{
    test::TempDir dir;
    std::string garbage;
    // Fills 50,000 arbitrary bytes standing for a corrupt file; reading must still succeed.
    for (int i = 0; i < 50000; ++i)
        garbage += static_cast<char>((i * 2654435761u) >> 24);
    auto fromGarbage = core::readPlaylist(dir.write("garbage.m3u", garbage));
    EXPECT_TRUE(fromGarbage.ok());

    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "track" + std::to_string(i) + ".mp3\n";
    // All 100,000 lines are kept in order, each resolved against the playlist's folder.
    auto big = core::readPlaylist(dir.write("big.m3u", many));
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(big->size(), 100000u);
    EXPECT_EQ(big->back(), dir / "track99999.mp3");

    auto missing = core::readPlaylist(dir / "missing.m3u");
    ASSERT_FALSE(missing.ok());
    // A missing file gives this exact message, with a trailing full stop and line end.
    EXPECT_EQ(missing.error().text, "Can't open file " + (dir / "missing.m3u").string() + ".\n");
    EXPECT_FALSE(core::readPlaylist(dir.path()).ok()) << "a folder is not a playlist";
}

namespace {

// Answers each dialog from preset fields, counts how often the save question was asked and records
// every error shown.
struct ScriptedDialogs : core::DocumentDialogs {
    core::SaveAnswer answer { core::SaveAnswer::No };
    std::optional<std::filesystem::path> openChoice;
    std::optional<std::filesystem::path> saveChoice;
    std::vector<std::string> errors;
    int asked { 0 };

    core::SaveAnswer askSaveModified() override
    {
        ++asked;
        return answer;
    }
    std::optional<std::filesystem::path> chooseFileToOpen() override { return openChoice; }
    std::optional<std::filesystem::path> chooseFileToSave() override { return saveChoice; }
    void showError(std::string const& text) override { errors.push_back(text); }
};

// Members are built in declaration order, so the layout, queue and dialogs exist before document
// is constructed with references to them.
struct Document {
    test::TempDir dir;
    core::LayoutModel layout;
    core::AddQueue queue;
    ScriptedDialogs dialogs;
    core::LayoutDocument document { layout, queue, dialogs };
};

}

TEST(LayoutDocument, SaveWritesCheckedRowsAndClearsModified)
{
    Document d;
    d.layout.append(track("/m/a.mp3", "A", "X", 10));
    core::LayoutEntry result = track("/m/s.mp3", "S", "", 10);
    result.checked = false;
    d.layout.append(result);
    // The chosen save name has no extension.
    d.dialogs.saveChoice = d.dir / "mine";
    ASSERT_TRUE(d.document.save());
    EXPECT_EQ(d.document.fileName(), d.dir / "mine.m3u") << "a name without extension is saved as M3U";
    EXPECT_EQ(test::readFile(d.dir / "mine.m3u"), "#EXTM3U\n#EXTINF:10, X - A\n/m/a.mp3\n");
    EXPECT_FALSE(d.layout.modified());
    // The title is the file name without its extension.
    EXPECT_EQ(d.document.title(), "mine");
}

TEST(LayoutDocument, FailedSaveKeepsNameModifiedFlagAndOldFile)
{
    Document d;
    auto blocker = d.dir.write("file", "x");
    d.layout.append(track("/m/a.mp3", "A", "", 10));
    // A regular file named file stands where a folder is needed, so creating sub.pls fails.
    d.dialogs.saveChoice = blocker / "sub.pls";
    EXPECT_FALSE(d.document.save());
    ASSERT_EQ(d.dialogs.errors.size(), 1u);
    EXPECT_EQ(d.dialogs.errors[0], "Error while create file " + (blocker / "sub.pls").string() + ".\n");
    EXPECT_TRUE(d.layout.modified());
    EXPECT_TRUE(d.document.fileName().empty());

    d.dialogs.saveChoice = d.dir / "list.txt";
    EXPECT_FALSE(d.document.save()) << "only M3U and PLS are written";
}

TEST(LayoutDocument, NewAndOpenAskAboutAModifiedLayout)
{
    Document d;
    d.layout.append(track("/m/a.mp3", "A", "", 10));

    // Cancel keeps the layout, and newLayout returns false.
    d.dialogs.answer = core::SaveAnswer::Cancel;
    EXPECT_FALSE(d.document.newLayout());
    EXPECT_EQ(d.layout.size(), 1u);

    d.dialogs.answer = core::SaveAnswer::Yes; // the save dialog is cancelled: keep the layout
    EXPECT_FALSE(d.document.open());
    EXPECT_EQ(d.layout.size(), 1u);

    d.dialogs.answer = core::SaveAnswer::No;
    // With No, the modified layout is dropped and the PLS is opened.
    d.dialogs.openChoice = d.dir.write("in.pls", "[playlist]\nFile1=one.mp3\nFile2=/abs/two.wav\n");
    ASSERT_TRUE(d.document.open());
    // The layout is emptied, and the playlist's files wait in the add queue as checked entries,
    // the relative one resolved against the playlist's folder.
    EXPECT_EQ(d.layout.size(), 0u);
    EXPECT_FALSE(d.layout.modified());
    EXPECT_EQ(d.document.fileName(), d.dir / "in.pls");
    auto first = d.queue.tryPop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, d.dir / "one.mp3");
    EXPECT_TRUE(first->checked);
    EXPECT_EQ(d.queue.tryPop()->path, "/abs/two.wav");
}

TEST(LayoutDocument, OpeningAMissingPlaylistReportsItWithTheListEmptied)
{
    Document d;
    d.layout.append(track("/m/a.mp3", "A", "", 10));
    d.layout.setModified(false);
    // openFile empties the layout before reading, so a missing playlist leaves it empty and shows
    // one error.
    EXPECT_FALSE(d.document.openFile(d.dir / "gone.m3u"));
    EXPECT_EQ(d.dialogs.errors, (std::vector<std::string> { "Can't open file " + (d.dir / "gone.m3u").string() + ".\n" }));
    EXPECT_EQ(d.layout.size(), 0u);
}
