/*
 * Checks that audio::readTrackTags reads title, artist, album and the ID3v2 tag size from MP3
 * files, and that audio::writeTrackTags writes them back without touching the audio. One untagged
 * MP3 is made per suite by synthesising a sine tone with sox and encoding it with lame into a
 * shared TempDir. Each test then builds its own files in its own m_dir, either by re-encoding with
 * lame tag options, by prepending hand-built ID3v2.2/2.4 tags, or by copying the plain file. Where
 * ffprobe is installed it serves as a second reader. SetUp skips every test when the shared file
 * could not be made.
 */
#include "audio/tags/TrackTags.h"

#include "support/Run.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zd;
using namespace zd::test;

namespace {

// One second of lame-encoded audio without any tag, made once for the whole suite.
class TagFiles : public ::testing::Test {
protected:
    // Runs once before the first test; when a tool is missing it returns with s_dir still null,
    // and SetUp turns that into a skip.
    static void SetUpTestSuite()
    {
        if (!haveProgram("lame") || !haveProgram("sox"))
            return;
        s_dir = new TempDir;
        auto wav = *s_dir / "tone.wav";
        // sox's -n with synth makes the tone from nothing, and -R with -D keeps the samples free
        // of random dither, so every run encodes the same input.
        runCommand("sox -R -D -r 44100 -c 2 -n -b 16 " + shellQuote(wav.string()) + " synth 1 sine 440");
        s_plain = *s_dir / "plain.mp3";
        // These lame settings must match lameTagged's exactly: tests compare file sizes and byte
        // ranges against this file, which only works when the audio frames are identical.
        runCommand("lame --quiet --resample 44.1 -b 128 " + shellQuote(wav.string()) + " " + shellQuote(s_plain.string()));
    }
    static void TearDownTestSuite()
    {
        // delete on a null pointer does nothing, so this also holds when setup returned early.
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        // The runCommand results are not checked, so the file's existence is what shows that both
        // encodes worked.
        if (!s_dir || !std::filesystem::exists(s_plain))
            GTEST_SKIP() << "lame or sox is not installed";
    }

    // The plain file encoded again with lame's own tag options.
    std::filesystem::path lameTagged(std::string const& name, std::string const& options)
    {
        auto path = m_dir / name;
        // Re-encodes the WAV, not the MP3, with the same settings as s_plain, so the output
        // differs from it only by the tags; options is passed unquoted, so callers quote their own
        // texts.
        runCommand("lame --quiet --resample 44.1 -b 128 " + options + " " + shellQuote((*s_dir / "tone.wav").string()) + " " + shellQuote(path.string()));
        return path;
    }

    std::filesystem::path copyOfPlain(std::string const& name)
    {
        auto path = m_dir / name;
        // With the default options copy_file throws if the target exists, so each name may be used
        // once per test.
        std::filesystem::copy_file(s_plain, path);
        return path;
    }

    static TempDir* s_dir;
    static std::filesystem::path s_plain;
    // Per-test directory, fresh for every test, which the directory count at the end of the write
    // test relies on.
    TempDir m_dir;
};

TempDir* TagFiles::s_dir = nullptr;
std::filesystem::path TagFiles::s_plain;

std::string ffprobeTag(std::filesystem::path const& path, std::string const& key)
{
    // nw=1:nk=1 drops the section wrapper and the key, leaving only the value; a missing tag
    // yields an empty string once the newlines are stripped.
    auto result = runCommand("ffprobe -v error -show_entries format_tags=" + key + " -of default=nw=1:nk=1 " + shellQuote(path.string()));
    std::string text = result.output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// An ID3v2.2 tag (three-letter frame ids, ISO-8859-1 text), written by hand: no tool on the
// machine writes this old version any more.
std::string id3v22Tag()
{
    auto frame = [](std::string const& id, std::string const& text) {
        // A v2.2 frame header is a 3-letter id and a 3-byte big-endian size that counts the
        // encoding byte '\0' plus the text, e.g. "Old Title" gives size 10, bytes 0,0,10.
        std::size_t size = text.size() + 1;
        return id + std::string { char(size >> 16), char(size >> 8), char(size) } + '\0' + text;
    };
    std::string body = frame("TT2", "Old Title") + frame("TP1", "Old Artist") + frame("TAL", "Old Album");
    // Zero padding after the frames, so a reader must stop at a zero frame id instead of parsing
    // it.
    body.resize(body.size() + 20, '\0'); // padding
    std::size_t size = body.size();
    std::string header = "ID3";
    // Version 2.0, no flags, then the body size as four 7-bit bytes excluding the 10-byte header:
    // the frames are 16+17+16 bytes plus 20 padding, 69 in all, giving 0,0,0,69 and a 79-byte tag.
    header += { 2, 0, 0, char((size >> 21) & 0x7F), char((size >> 14) & 0x7F), char((size >> 7) & 0x7F), char(size & 0x7F) };
    return header + body;
}

// An ID3v2.4 tag (UTF-8 texts) with or without the footer that repeats its header at the end.
std::string id3v24Tag(bool footer)
{
    auto synchsafe = [](std::size_t size) {
        // Synchsafe: 7 bits per byte, top bit always clear, e.g. 200 becomes 0,0,1,0x48.
        return std::string { char((size >> 21) & 0x7F), char((size >> 14) & 0x7F), char((size >> 7) & 0x7F), char(size & 0x7F) };
    };
    // v2.4 frame: 4-letter id, synchsafe size of the encoding byte plus the text, two zero flag
    // bytes, then encoding 3 (UTF-8).
    auto frame = [&](std::string const& id, std::string const& text) { return id + synchsafe(text.size() + 1) + std::string(2, '\0') + '\3' + text; };
    std::string body = frame("TIT2", "Footer Title") + frame("TALB", "Footer Album") + frame("TPE1", "Footer Artist");
    // 0x10 is the header flag that announces a footer.
    char const flags = footer ? 0x10 : 0x00;
    // The explicit length 5 keeps the embedded NUL; the size field excludes both header and
    // footer.
    std::string tag = std::string("ID3\4\0", 5) + flags + synchsafe(body.size()) + body;
    if (footer)
        tag += std::string("3DI\4\0", 5) + flags + synchsafe(body.size());
    return tag;
}

}

TEST_F(TagFiles, Id3v24TagWithAFooterKeepsItsLastFrame)
{
    // ffprobe reads all three frames of both tags; the artist is the last frame.
    for (bool footer : { false, true }) {
        SCOPED_TRACE(footer ? "footer" : "no footer");
        std::string tag = id3v24Tag(footer);
        // The tag is prepended to the untagged file, so the audio starts exactly tag.size() bytes
        // in.
        auto path = m_dir.write(footer ? "footer.mp3" : "plain24.mp3", tag + readFile(s_plain));
        EXPECT_EQ(ffprobeTag(path, "artist"), "Footer Artist");
        auto tags = audio::readTrackTags(path);
        EXPECT_EQ(tags.texts.title, "Footer Title");
        EXPECT_EQ(tags.texts.album, "Footer Album");
        EXPECT_EQ(tags.texts.artist, "Footer Artist");
        EXPECT_EQ(tags.id3v2Size, tag.size());
    }
}

TEST_F(TagFiles, ReadsId3v2AndId3v1AsUtf8)
{
    std::string const title = "Ärger über 日本語";
    auto plainSize = std::filesystem::file_size(s_plain);

    // lame stores the title in UTF-16 here, so the reader must convert it to UTF-8 to match.
    auto v23 = lameTagged("v23.mp3", "--id3v2-only --id3v2-utf16 --tt " + shellQuote(title) + " --ta Artist --tl Album");
    auto tags = audio::readTrackTags(v23);
    EXPECT_EQ(tags.texts.title, title);
    EXPECT_EQ(tags.texts.artist, "Artist");
    EXPECT_EQ(tags.texts.album, "Album");
    // The same audio without the tag: the difference is the tag.
    EXPECT_EQ(tags.id3v2Size, std::filesystem::file_size(v23) - plainSize);

    // An ID3v1 tag is a fixed block at the end of the file, so no ID3v2 size is reported.
    auto v1 = lameTagged("v1.mp3", "--id3v1-only --tt Short --ta Band --tl Record");
    tags = audio::readTrackTags(v1);
    EXPECT_EQ(tags.texts.title, "Short");
    EXPECT_EQ(tags.texts.artist, "Band");
    EXPECT_EQ(tags.texts.album, "Record");
    EXPECT_EQ(tags.id3v2Size, 0u);

    auto v22 = m_dir / "v22.mp3";
    std::string tag = id3v22Tag();
    m_dir.write("v22.mp3", tag + readFile(s_plain));
    tags = audio::readTrackTags(v22);
    EXPECT_EQ(tags.texts.title, "Old Title");
    EXPECT_EQ(tags.texts.artist, "Old Artist");
    EXPECT_EQ(tags.texts.album, "Old Album");
    EXPECT_EQ(tags.id3v2Size, tag.size());
}

TEST_F(TagFiles, LongTextsAreCutOnACharacterBoundary)
{
    std::string title;
    // Each of ä, ö and ü is two UTF-8 bytes, so the 300-character title is 600 bytes and every
    // even offset is a character boundary.
    for (int i = 0; i < 100; ++i)
        title += "äöü";
    auto path = lameTagged("long.mp3", "--id3v2-only --id3v2-utf16 --tt " + shellQuote(title));
    auto tags = audio::readTrackTags(path);
    EXPECT_EQ(tags.texts.title.size(), 258u); // 129 two-byte characters fit into 259 bytes
    EXPECT_EQ(tags.texts.title, title.substr(0, 258));
}

TEST_F(TagFiles, UnreadableTagsGiveEmptyTexts)
{
    std::string audio = readFile(s_plain);
    struct Case {
        char const* what;
        std::string bytes;
        std::uint32_t id3v2Size;
    };
    std::string broken = "ID3\x03";
    broken += std::string("\0\0\x7F\x7F\x7F\x7F", 6); // a tag of 256 MiB in a small file
    Case const cases[] = {
        { "no tag", audio, 0 },
        // The header's own size still tells where the audio would start.
        { "tag size beyond the end", broken + "TIT2garbage" + audio, 10 + 0x0FFFFFFF },
        { "random bytes", std::string(5000, '\xA5'), 0 },
        { "empty file", "", 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file name.
        auto tags = audio::readTrackTags(m_dir.write("bad.mp3", c.bytes));
        EXPECT_EQ(tags.texts.title, "");
        EXPECT_EQ(tags.texts.artist, "");
        EXPECT_EQ(tags.texts.album, "");
        EXPECT_EQ(tags.id3v2Size, c.id3v2Size);
    }
    // A file that does not exist gives empty texts and a zero size rather than an error.
    auto missing = audio::readTrackTags(m_dir / "missing.mp3");
    EXPECT_EQ(missing.texts.title, "");
    EXPECT_EQ(missing.id3v2Size, 0u);
}

TEST_F(TagFiles, WrittenTagsAreReadBackByAnotherReaderAndKeepTheAudio)
{
    std::string audio = readFile(s_plain);
    auto path = copyOfPlain("edit.mp3");
    audio::TagTexts texts { "Neuer Titel — ✓", "Künstler", "Album 2" };
    ASSERT_TRUE(audio::writeTrackTags(path, texts));

    auto tags = audio::readTrackTags(path);
    EXPECT_EQ(tags.texts.title, texts.title);
    EXPECT_EQ(tags.texts.artist, texts.artist);
    EXPECT_EQ(tags.texts.album, texts.album);
    std::string written = readFile(path);
    // The bytes after the written tag equal the untagged audio exactly, so the writer only
    // prepended a tag and appended nothing.
    EXPECT_EQ(written.substr(tags.id3v2Size), audio);
    // SetUp only requires lame and sox, so the independent check runs only where ffprobe exists.
    if (haveProgram("ffprobe")) {
        EXPECT_EQ(ffprobeTag(path, "title"), texts.title);
        EXPECT_EQ(ffprobeTag(path, "artist"), texts.artist);
        EXPECT_EQ(ffprobeTag(path, "album"), texts.album);
    }
    // Nothing is left behind beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);
}

TEST_F(TagFiles, EditingKeepsTheTagVersionAndUpdatesAnId3v1Tag)
{
    // --add-id3v2 makes lame write an ID3v2.3 tag as well as the ID3v1 tag.
    auto path = lameTagged("both.mp3", "--add-id3v2 --tt Before --ta Someone --tl Somewhere");
    ASSERT_TRUE(audio::writeTrackTags(path, { "After", "Someone Else", "Elsewhere" }));
    std::string bytes = readFile(path);
    ASSERT_GE(bytes.size(), 128u);
    // Byte 3 of an ID3v2 header is the major version.
    EXPECT_EQ(bytes[3], 3) << "ID3v2.3 became version " << int(bytes[3]);
    // The ID3v1 tag is the last 128 bytes, "TAG" then a 30-byte title field; only the first five
    // bytes are compared.
    std::string v1 = bytes.substr(bytes.size() - 128);
    EXPECT_EQ(v1.substr(0, 3), "TAG");
    EXPECT_EQ(v1.substr(3, 5), "After");
    EXPECT_EQ(audio::readTrackTags(path).texts.artist, "Someone Else");
}

TEST_F(TagFiles, AFailedWriteLeavesTheFileAsItWas)
{
    auto missing = audio::writeTrackTags(m_dir / "missing.mp3", { "t", "a", "b" });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text, "Can't open file " + (m_dir / "missing.mp3").string() + ".");

    // Root ignores directory permissions, so the write below would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    auto folder = m_dir / "locked";
    std::filesystem::create_directory(folder);
    auto path = folder / "song.mp3";
    std::filesystem::copy_file(s_plain, path);
    // With the folder read-only the song stays writable, but no new file can be created beside it,
    // so the writer fails at that step and must leave the original untouched.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    auto status = audio::writeTrackTags(path, { "t", "a", "b" });
    // Permissions are restored before the asserts so the TempDir can still be removed if an ASSERT
    // returns early.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "Error while create file " + path.string() + ".\n");
    EXPECT_EQ(readFile(path), readFile(s_plain));
}
