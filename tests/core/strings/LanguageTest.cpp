/*
 * Tests the translation layer. A Language built from a parsed INI file answers string-table
 * lookups by StringId and control-text lookups by section and key. A string-table lookup falls
 * back to the built-in English table when the file lacks an entry, leaves it empty or breaks its
 * placeholders. Control texts give "" instead. The tests also check that the shipped English file
 * and the table agree, that each number has one name, how escapes are handled, the value length
 * limit, and the menu built from a folder of lang_*.ini files.
 */
#include "core/ini/IniFile.h"
#include "core/strings/Language.h"
#include "core/strings/StringTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

using namespace zd;

// The file and the table are compared both ways: each table entry must read back unchanged through
// the file, and each key of the file's STRINGS section must be a number the table knows.
// builtinString gives "" for an unknown number.
TEST(Language, ShippedEnglishFileMatchesTheBuiltInTable)
{
    auto file = core::IniFile::load(test::sourceDir() / "data" / "Language" / "lang_eng.ini");
    ASSERT_TRUE(file.ok());
    core::Language english(file.value());
    EXPECT_EQ(english.text("General", "Language"), "English");
    for (auto const& entry : core::builtinStrings())
        EXPECT_EQ(english.string(entry.id), entry.text) << "string " << static_cast<int>(entry.id);
    // std::stoi throws on a key that is not a number, so such a key fails the test with an
    // exception instead of the message.
    for (auto const& key : file->keys("STRINGS"))
        EXPECT_FALSE(core::builtinString(std::stoi(key)).empty()) << "lang_eng.ini has string " << key << " that the table lacks";
}

// Each number of the table has exactly one name, and each name has its text. The table is
// written with the names, so a number without a name cannot be in it; what can go wrong is a
// name without a text, or two names given the same number.
TEST(StringIds, EveryNameHasOneEntryAndNoNumberTwoNames)
{
    // Grouping names under their numbers makes a duplicate number show up as a vector of two or
    // more names. std::map reports failures in number order.
    std::map<int, std::vector<std::string_view>> namesByNumber;
    for (auto const& named : core::stringIdNames())
        namesByNumber[static_cast<int>(named.id)].push_back(named.name);

    for (auto const& [number, names] : namesByNumber) {
        EXPECT_EQ(names.size(), 1u) << "string " << number << " has the names " << testing::PrintToString(names);
        // count_if instead of find, so that a number with two texts is caught as well as one with
        // none.
        auto entries = std::count_if(core::builtinStrings().begin(), core::builtinStrings().end(),
            [number](core::StringEntry const& entry) { return static_cast<int>(entry.id) == number; });
        EXPECT_EQ(entries, 1) << names.front() << " (" << number << ") needs exactly one text in the table";
    }
    for (auto const& entry : core::builtinStrings())
        EXPECT_TRUE(namesByNumber.contains(static_cast<int>(entry.id))) << "string " << static_cast<int>(entry.id) << " has no name";
}

// The temporary folder is empty, so the file does not exist. String-table lookups still answer in
// English, but control texts come back empty.
TEST(Language, MissingFileMeansEnglish)
{
    test::TempDir dir;
    core::Language language = core::Language::load(dir / "Language" / "lang_xyz.ini");
    EXPECT_EQ(language.string(core::StringId::SaveModifiedLayoutQuestion), "The CD layout is modified. Do you want to save it?");
    EXPECT_EQ(language.text("MAIN_WINDOW", "1105"), "");
    EXPECT_EQ(core::builtinString(99999), "") << "a number the table lacks, as a language file may hold";
}

TEST(Language, AFileWithOneStringChangesOnlyThatString)
{
    // Key 133 is SaveModifiedLayoutQuestion. The two other ids still read their built-in text.
    core::Language language(core::IniFile::parse("[STRINGS]\n133=Layout geaendert. Speichern?\n"));
    EXPECT_EQ(language.string(core::StringId::SaveModifiedLayoutQuestion), "Layout geaendert. Speichern?");
    EXPECT_EQ(language.string(core::StringId::ExitWhileBusyQuestion), core::builtinString(core::StringId::ExitWhileBusyQuestion));
    EXPECT_EQ(language.string(core::StringId::LayoutTotals), core::builtinString(core::StringId::LayoutTotals));
}

TEST(Language, EscapesDependOnTheKindOfLookup)
{
    // The same \t escape becomes a tab through string() but stays as backslash and t through
    // text(). Passing a section to string() reads key 190 from MAIN_WINDOW instead of STRINGS.
    core::Language language(core::IniFile::parse("[STRINGS]\n187=%dkbit\\t\\t%dframes\\n\n"
                                     "[MAIN_WINDOW]\n1107=Two\\nlines\\tand a tab\n190=Col\\tumn\n"));
    // String-table lookups turn both \n and \t into their characters.
    EXPECT_EQ(language.string(core::StringId::BitRateFrames), "%dkbit\t\t%dframes\n");
    EXPECT_EQ(language.string(core::StringId::ArtistColumn, "MAIN_WINDOW"), "Col\tumn");
    // Control texts get only the line feed.
    EXPECT_EQ(language.text("MAIN_WINDOW", "1107"), "Two\nlines\\tand a tab");
}

TEST(Language, EmptyReplacementFallsBackToEnglish)
{
    // An empty value counts as absent, so a translation cannot blank out a message.
    core::Language language(core::IniFile::parse("[STRINGS]\n133=\n"));
    EXPECT_EQ(language.string(core::StringId::SaveModifiedLayoutQuestion), core::builtinString(core::StringId::SaveModifiedLayoutQuestion));
}

TEST(Language, FormatTrustsOnlyReplacementsWithTheEnglishPlaceholders)
{
    // Both texts reduce to the signature "d d d ", so the German text is used.
    core::Language good(core::IniFile::parse("[STRINGS]\n175=Titel:%d  Laenge: %02d:%02d\n"));
    EXPECT_EQ(good.format(core::StringId::LayoutTotals, 3, 4, 5), "Titel:3  Laenge: 04:05");

    // A translation that asks for a string where the program passes a number would crash a
    // printf; the English text is used instead.
    core::Language broken(core::IniFile::parse("[STRINGS]\n175=Titel:%s  Laenge: %02d:%02d\n104=%s %s\n"));
    EXPECT_EQ(broken.format(core::StringId::LayoutTotals, 3, 4, 5), "Total Tracks:3  Total Length: 04:05");
    EXPECT_EQ(broken.format(core::StringId::CannotOpenFile, "/a.mp3"), "Can't open file /a.mp3.");

    // Only each conversion's type letter and a space are kept. The flag and width "02" are dropped
    // and "%%" adds nothing.
    EXPECT_EQ(core::conversionSignature("%02d:%02d %s 100%%"), "d d s ");
}

TEST(Language, LongValuesAreCut)
{
    core::Language language(core::IniFile::parse("[STRINGS]\n133=" + std::string(3000, 'x') + "\n"));
    EXPECT_EQ(language.string(core::StringId::SaveModifiedLayoutQuestion).size(), core::kLanguageValueLimit);
}

// Only lang_XXX.ini files with three letters and a [General] Language name are listed, so
// lang_nld, lang_ital and notes.txt are skipped. lang_eng.ini is not among the items although it
// has a name. Files outside Language/ are ignored.
TEST(Language, MenuListsLanguageFilesInNameOrder)
{
    test::TempDir dir;
    // The hex escape is split from "ais" because a \x escape would otherwise also consume the hex
    // digit a. The UTF-8 name must come back byte for byte.
    dir.write("Language/lang_fra.ini", "[General]\nLanguage=Fran\xC3\xA7" "ais\n");
    dir.write("Language/lang_deu.ini", "[General]\nLanguage=Deutsch\n");
    dir.write("Language/lang_eng.ini", "[General]\nLanguage=English\n");
    dir.write("Language/lang_nld.ini", "[STRINGS]\n133=x\n");              // no display name
    dir.write("Language/lang_ital.ini", "[General]\nLanguage=Italiano\n"); // not three letters
    dir.write("Language/notes.txt", "");
    dir.write("Help/lang_fra.html", "<html></html>");

    auto items = core::enumerateLanguages(dir.path());
    ASSERT_EQ(items.size(), 2u);
    // Commands are numbered from 58000 in list order, so Deutsch gets 58000 and the next item
    // 58001.
    EXPECT_EQ(items[0].command, 58000);
    EXPECT_EQ(items[0].displayName, "Deutsch");
    EXPECT_EQ(items[0].file, dir / "Language/lang_deu.ini");
    // The English help path is given without a check that the file exists, as the folder has none.
    EXPECT_EQ(items[0].helpFile, dir / "Help/lang_eng.html") << "no German help: the English one";
    EXPECT_EQ(items[1].command, 58001);
    EXPECT_EQ(items[1].displayName, "Fran\xC3\xA7" "ais");
    EXPECT_EQ(items[1].helpFile, dir / "Help/lang_fra.html");
}

TEST(Language, MenuOfAMissingFolderIsEmpty)
{
    test::TempDir dir;
    // A missing folder yields an empty list, not an error.
    EXPECT_TRUE(core::enumerateLanguages(dir / "nowhere").empty());
}
