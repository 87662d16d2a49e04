/*
 * Checks zd::core::IniFile's parsing, lookup, editing, serializing and saving. Parsing is tested
 * on many kinds of damaged text, while edits must keep every untouched line as it was. A saved
 * text must read back to the same text, saves must replace the file whole, and a missing file
 * loads as empty.
 */
#include "core/ini/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using zd::core::IniFile;

TEST(IniFile, SectionsAndKeysMatchWithoutRegardToCase)
{
    auto ini = IniFile::parse("[MISC]\nSplitX=300\n[misc]\nlistfile=0\n[Window]\nX=5\n");
    EXPECT_EQ(ini.get("Misc", "splitx"), "300");
    // Later headers for a section already seen add keys to it, matched without regard to case.
    EXPECT_EQ(ini.get("misc", "ListFile"), "0"); // the second spelling of the section is the same section
    EXPECT_EQ(ini.get("WINDOW", "x"), "5");
    EXPECT_EQ(ini.get("Window", "y"), std::nullopt);
    EXPECT_EQ(ini.get("Player", "x"), std::nullopt);
}

TEST(IniFile, ReadsTextOfAnyQuality)
{
    struct Case {
        char const* name;
        std::string text;
        char const* section;
        char const* key;
        std::optional<std::string> expected;
    };
    // Each case names the rule it checks. A missing result is std::nullopt, which differs from the
    // empty string that "empty value" expects.
    Case const cases[] = {
        { "CRLF lines", "[A]\r\nk=v\r\n", "A", "k", "v" },
        { "byte order mark", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v" },
        { "no final line end", "[A]\nk=v", "A", "k", "v" },
        { "blanks around", "  [ A ]  \n  k  =  v w  \n", "A", "k", "v w" },
        { "equals sign inside the value", "[A]\nurl=http://h/?a=b\n", "A", "url", "http://h/?a=b" },
        { "first duplicate wins", "[A]\nk=1\nk=2\n", "A", "k", "1" },
        { "duplicate section continues", "[A]\nx=1\n[B]\ny=2\n[a]\nk=3\n", "A", "k", "3" },
        { "line without equals ignored", "[A]\njunk line\nk=v\n", "A", "k", "v" },
        { "key before any section belongs to none", "k=v\n[A]\n", "A", "k", std::nullopt },
        { "quoted value", "[A]\nk=\" padded \"\n", "A", "k", " padded " },
        { "value ends at a NUL byte", std::string("[A]\nk=ab\0cd\n", 12), "A", "k", "ab" },
        { "empty value", "[A]\nk=\n", "A", "k", "" },
        { "comment line", "[A]\n;k=v\n", "A", "k", std::nullopt },
        { "unterminated section header", "[A\nk=v\n", "A", "k", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(IniFile::parse(c.text).get(c.section, c.key), c.expected) << c.name;
}

TEST(IniFile, RewritingAKeyKeepsEveryOtherLine)
{
    std::string const original = "; my notes\n[GENERAL]\nrecorder=1\n  odd line  \nUnknown=keep me\n\n[Other]\nz=9\n";
    auto ini = IniFile::parse(original);
    ini.set("general", "RECORDER", "2");
    // Only the edited line changes, and it takes the key spelling from set. The comment, the line
    // without an equals sign, the unknown key and the blank line all stay.
    EXPECT_EQ(ini.serialize(), "; my notes\n[GENERAL]\nRECORDER=2\n  odd line  \nUnknown=keep me\n\n[Other]\nz=9\n");
}

TEST(IniFile, NewKeysJoinTheirSectionAndNewSectionsGoLast)
{
    auto ini = IniFile::parse("[A]\nx=1\n\n[B]\ny=2\n");
    ini.set("a", "new", "n");
    ini.set("C", "k", "v");
    // A new key goes after its section's last key, ahead of the blank line, and a new section is
    // appended at the end.
    EXPECT_EQ(ini.serialize(), "[A]\nx=1\nnew=n\n\n[B]\ny=2\n[C]\nk=v\n");
}

TEST(IniFile, GarbageNeverBreaksParsingOrSerializing)
{
    std::string garbage;
    // Because 7919 is odd, each run of 256 consecutive i gives every byte value once.
    for (int i = 0; i < 100000; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    auto ini = IniFile::parse(garbage);
    ini.set("GENERAL", "recorder", "0");
    auto again = IniFile::parse(ini.serialize());
    EXPECT_EQ(again.get("GENERAL", "recorder"), "0");
}

TEST(IniFile, ASavedFileReadsBackToTheSameText)
{
    // Found by the settings fuzzer: a line ending in CR CR LF lost one CR on each save.
    // And a file that starts with the byte order mark twice lost one per save.
    for (std::string text : { "[A]\r\r\nk=v\r\r\n", "\xEF\xBB\xBF\xEF\xBB\xBF[GENERAL]\r\nBurnSpeed=3\r\n", "\xEF\xBB\xBFk=\"a\x01\0b\"\nSplitX=634\r\r\n", "a\rb=c\r\n" }) {
        std::string once = IniFile::parse(text).serialize();
        EXPECT_EQ(IniFile::parse(once).serialize(), once);
    }
}

TEST(IniFile, SaveReplacesTheFileWhole)
{
    zd::test::TempDir dir;
    auto path = dir.write("Zudevadud.ini", "[A]\nk=old\n");
    auto ini = IniFile::parse("[A]\nk=new\n");
    ASSERT_TRUE(ini.save(path).ok());
    EXPECT_EQ(zd::test::readFile(path), "[A]\nk=new\n");
    // No temporary file is left beside it.
    int files = 0;
    // Counting entries shows that whatever the save wrote beside the target is gone.
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(IniFile, FailedSaveLeavesNoFileBehindAndReportsThePath)
{
    zd::test::TempDir dir;
    auto blocker = dir.write("not-a-folder", "x");
    // The parent path is a plain file, so the save must fail. The error must name the target path,
    // and the blocking file keeps its content.
    auto status = IniFile::parse("[A]\nk=v\n").save(blocker / "Zudevadud.ini");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().text.find("not-a-folder/Zudevadud.ini"), std::string::npos);
    EXPECT_EQ(zd::test::readFile(blocker), "x");
}

TEST(IniFile, MissingFileLoadsEmpty)
{
    zd::test::TempDir dir;
    auto loaded = IniFile::load(dir / "absent.ini");
    ASSERT_TRUE(loaded.ok());
    // An absent file is not an error. It loads as an IniFile with no sections.
    EXPECT_TRUE(loaded->sectionNames().empty());
}
