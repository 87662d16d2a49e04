/*
 * Tests two UTF-8 helpers. foldCase lowercases letters in any script and passes bytes that are not
 * valid UTF-8 through unchanged. skipByteOrderMark removes leading UTF-8 byte-order marks.
 */
#include "core/text/Text.h"

#include <gtest/gtest.h>

using namespace zd::core;

TEST(Text, FoldCaseCoversEveryScript)
{
    std::pair<char const*, char const*> const cases[] = {
        { "ABC xyz 09", "abc xyz 09" },
        { "ÜBER STRASSE Ärger", "über strasse ärger" },
        { "ÉCOLE Ça", "école ça" },
        { "ΣΟΦΊΑ", "σοφία" },
        { "МОСКВА", "москва" },
        { "Ŋ ǅ", "ŋ ǆ" },                // letters outside Latin-1
        { "\xFF" "A\xC3", "\xFF" "a\xC3" }, // bytes that are not UTF-8 stay as they are
        { "\xC0\xAF", "\xC0\xAF" },         // an overlong sequence is not decoded
        { "😀Ä", "😀ä" },
    };
    for (auto const& [text, folded] : cases)
        EXPECT_EQ(text::foldCase(text), folded) << text;
}

TEST(Text, SkipByteOrderMark)
{
    EXPECT_EQ(text::skipByteOrderMark("\xEF\xBB\xBF#EXTM3U"), "#EXTM3U");
    EXPECT_EQ(text::skipByteOrderMark("#EXTM3U"), "#EXTM3U");
    // A mark cut short after two bytes is left in place.
    EXPECT_EQ(text::skipByteOrderMark("\xEF\xBB"), "\xEF\xBB");
    // Repeated marks are all removed, not only the first.
    EXPECT_EQ(text::skipByteOrderMark("\xEF\xBB\xBF\xEF\xBB\xBF[A]"), "[A]");
}
