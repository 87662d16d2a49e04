/*
 * Checks the parsers that turn a raw CDDB reply into query matches, read titles and UTF-8 text.
 * cddbReplyOf finds the CDDB text after the HTTP headers and reads its three-digit code, and
 * parseCddbQueryReply gives no matches when that framing is missing. Text values are converted
 * from Latin-1, cleaned of control bytes and escapes, and cut to fixed byte limits on character
 * boundaries. The last test feeds random and truncated bytes to the parsers and checks the limits
 * of what comes out.
 */
#include "rip/cddb/CddbReply.h"
#include "rip/cddb/CddbText.h"

#include <gtest/gtest.h>

#include <random>

namespace zd {
namespace {

// Wraps CDDB text in a minimal HTTP 200 response with one header.
std::string http(std::string const& cddb) { return "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + cddb; }

TEST(CddbReplyFraming, NeedsHttpAndABlankLineAndTakesTheCodeFromThreeDigits)
{
    struct Case {
        char const* reply;
        bool framed;
        int code;
    };
    // The reply must begin, after any white space, with HTTP in any case, and its headers must end
    // in CR LF CR LF. Any HTTP status is accepted here. Blank lines after the headers are skipped,
    // and the code is 0 unless the next text starts with three digits.
    Case const cases[] = {
        { "HTTP/1.0 200 OK\r\n\r\n200 rock 1 x", true, 200 },
        { " \r\n\thttp/1.1 404 Not Found\r\n\r\n  \r\n211 close", true, 211 }, // leading white space, any case
        { "HTTP/1.0 200 OK\r\n\r\n", true, 0 },
        { "HTTP/1.0 200 OK\r\n\r\n2x0 odd", true, 0 },
        { "200 rock 0c025803 Artist / Album", false, 0 },          // no "HTTP"
        { "HTTP/1.0 200 OK\n\n200 rock 0c025803 a", false, 0 },     // bare LF is not a header end
        { "HTTX/1.0 200 OK\r\n\r\n200 rock 0c025803 a", false, 0 },
        { "", false, 0 },
    };
    for (auto const& c : cases) {
        auto reply = rip::cddbReplyOf(c.reply);
        EXPECT_EQ(reply.has_value(), c.framed) << c.reply;
        if (reply) {
            EXPECT_EQ(reply->code, c.code) << c.reply;
        }
    }
}

TEST(CddbQueryReply, ExactMatchSplitsArtistAndTitleAtTheFirstSlash)
{
    auto result = rip::parseCddbQueryReply(http("200 rock 0c025803 Some Artist / Some Album\r\n"));
    EXPECT_EQ(result.code, 200);
    ASSERT_EQ(result.matches.size(), 1u);
    // The match keeps the whole line as well as its four parts.
    EXPECT_EQ(result.matches[0], (rip::CddbMatch { "rock 0c025803 Some Artist / Some Album", "rock", "0c025803", "Some Artist", "Some Album" }));
}

TEST(CddbQueryReply, MatchLineSplitting)
{
    struct Case {
        char const* line;
        char const* category;
        char const* discId;
        char const* artist;
        char const* title;
    };
    // Category and disc id are the first two words, split at blanks or tabs. The rest is trimmed
    // and split at its first slash into artist and title, each trimmed. If there is no slash past
    // the first character, both take the whole rest.
    Case const cases[] = {
        { "misc 0a0b0c0d   No Slash Here  ", "misc", "0a0b0c0d", "No Slash Here", "No Slash Here" },
        { "jazz 12345678 /Leading Slash", "jazz", "12345678", "/Leading Slash", "/Leading Slash" }, // "/" at the first character does not split
        { "jazz 12345678 AC/DC / Back / In Black", "jazz", "12345678", "AC", "DC / Back / In Black" },
        { "folk   00000001    Artist/Title", "folk", "00000001", "Artist", "Title" },
        { "blues 0000abcd", "blues", "0000abcd", "", "" },
        { "soundtrack\t7a0b9c11\tTabbed / Words", "soundtrack", "7a0b9c11", "Tabbed", "Words" },
    };
    for (auto const& c : cases) {
        auto match = rip::parseCddbMatchLine(c.line);
        ASSERT_TRUE(match) << c.line;
        EXPECT_EQ(match->category, c.category) << c.line;
        EXPECT_EQ(match->discId, c.discId) << c.line;
        EXPECT_EQ(match->artist, c.artist) << c.line;
        EXPECT_EQ(match->discTitle, c.title) << c.line;
    }
    // A single word, or no word at all, is not a match line.
    EXPECT_FALSE(rip::parseCddbMatchLine("rock"));
    EXPECT_FALSE(rip::parseCddbMatchLine("   "));
}

TEST(CddbQueryReply, CloseMatchesUpToTheDotLineAndOtherCodesGiveNone)
{
    // The list runs from the line after the 211 status to the dot line; the blank line is skipped,
    // and the line after the dot is ignored.
    auto several = rip::parseCddbQueryReply(http(
        "211 Found inexact matches, list follows (until terminating `.')\r\n"
        "rock 0c025803 First / One\r\n"
        "\r\n"
        "jazz 0c025804 Second / Two\r\n"
        "classical 0c025805 Third\r\n"
        ".\r\n"
        "misc 0c025806 After / The End\r\n"));
    EXPECT_EQ(several.code, 211);
    ASSERT_EQ(several.matches.size(), 3u);
    EXPECT_EQ(several.matches[1].category, "jazz");
    EXPECT_EQ(several.matches[2].artist, "Third");
    EXPECT_EQ(several.matches[2].discTitle, "Third");

    // Lines ending in bare LF are accepted, and so is a list without the dot line.
    auto unterminated = rip::parseCddbQueryReply(http("211 close\nrock 1 A / B\nrock 2 C / D"));
    EXPECT_EQ(unterminated.matches.size(), 2u);

    // None of these codes gives matches, 210 included, though each code is still read.
    for (char const* reply : { "202 No match for disc ID 0c025803.\r\n", "403 Database entry is corrupt.\r\n",
             "210 Found exact matches\r\nrock 1 A / B\r\n.\r\n", "500 Command syntax error\r\n" }) {
        auto none = rip::parseCddbQueryReply(http(reply));
        EXPECT_TRUE(none.matches.empty()) << reply;
        EXPECT_NE(none.code, 0) << reply;
    }
    // Unframed text gives no matches, even with a valid 200 line.
    EXPECT_TRUE(rip::parseCddbQueryReply("200 rock 0c025803 Artist / Album").matches.empty());
}

TEST(CddbReadReply, TitlesCommentsContinuedLinesAndTheDotLine)
{
    // The reply mixes comments, a blank line, a DTITLE and a TTITLE1 each split over two lines, an
    // empty title, a lower-case key, other keys and a title after the dot line.
    auto result = rip::parseCddbReadReply(http(
        "210 rock 0c025803 CD database entry follows (until terminating `.')\r\n"
        "# xmcd\r\n"
        "#\r\n"
        "# Track frame offsets:\r\n"
        "#\t150\r\n"
        "\r\n"
        "DISCID=0c025803\r\n"
        "DTITLE=Some Artist / A Very Long Album Title That The Server Spl\r\n"
        "DTITLE=it Over Two Lines\r\n"
        "DYEAR=1999\r\n"
        "TTITLE0=  First Song  \r\n"
        "TTITLE1=Second \r\n"
        "TTITLE1=Song\r\n"
        "TTITLE2=\r\n"
        "ttitle3=lower case keys are other keys\r\n"
        "TTITLE3=Fourth Song\r\n"
        "EXTD=\r\n"
        "PLAYORDER=\r\n"
        ".\r\n"
        "TTITLE4=after the end\r\n"));
    EXPECT_EQ(result.code, 210);
    EXPECT_EQ(result.discTitle, "Some Artist / A Very Long Album Title That The Server Split Over Two Lines");
    // The blank before the split is kept: values join before they are trimmed. An empty title
    // names nothing.
    EXPECT_EQ(result.titles, (std::vector<rip::CddbTrackTitle> { { 0, "First Song" }, { 1, "Second Song" }, { 3, "Fourth Song" } }));
}

TEST(CddbReadReply, WithoutTheDotLineTheTextIsReadToItsEnd)
{
    // Lines ending in bare LF are accepted, and the cut-off last title keeps the bytes that
    // arrived.
    auto result = rip::parseCddbReadReply(http("210 rock 0c025803\nDTITLE=A / B\nTTITLE0=One\nTTITLE1=Tw"));
    EXPECT_EQ(result.discTitle, "A / B");
    EXPECT_EQ(result.titles, (std::vector<rip::CddbTrackTitle> { { 0, "One" }, { 1, "Tw" } }));
}

TEST(CddbReadReply, OtherCodesAndOddTrackNumbersGiveNothing)
{
    // A 401 reply yields nothing, even though a DTITLE line follows it.
    EXPECT_TRUE(rip::parseCddbReadReply(http("401 Specified CDDB entry not found.\r\nDTITLE=A / B\r\n")).discTitle.empty());
    // Track numbers 0 to 98 are kept, and a leading blank or zero is allowed. A missing, negative,
    // non-digit or 99-and-above number drops the line, and a key with no = is ignored.
    auto odd = rip::parseCddbReadReply(http(
        "210 rock 1\r\nTTITLE=no number\r\nTTITLE-1=negative\r\nTTITLE99=too far\r\nTTITLE123=far too far\r\n"
        "TTITLEx=letters\r\nTTITLE 7=blank\r\nTTITLE98=last track\r\nTTITLE05=leading zero\r\nDTITLE\r\n"));
    // Titles keep the order of their lines.
    EXPECT_EQ(odd.titles, (std::vector<rip::CddbTrackTitle> { { 7, "blank" }, { 98, "last track" }, { 5, "leading zero" } }));
    EXPECT_TRUE(odd.discTitle.empty());
}

TEST(CddbReadReply, Latin1BecomesUtf8AndControlsAndEscapesAreCleaned)
{
    // Latin-1 bytes above 0x7F become two UTF-8 bytes each, and \x01, \x7F and \x85 each become a
    // blank. The CDDB escapes for backslash, newline and tab become one backslash, a blank and a
    // blank.
    auto result = rip::parseCddbReadReply(http(
        "210 misc 1\r\nDTITLE=Bj\xF6rk / Homog\xE9nic\r\nTTITLE0=J\xF3ga\x01\x7F\x85!\r\nTTITLE1=Back\\\\slash\\nand\\ttab\r\n"));
    EXPECT_EQ(result.discTitle, "Bj\xC3\xB6rk / Homog\xC3\xA9nic");
    ASSERT_EQ(result.titles.size(), 2u);
    EXPECT_EQ(result.titles[0].title, "J\xC3\xB3ga   !");
    EXPECT_EQ(result.titles[1].title, "Back\\slash and tab");

    // Match lines go through the same Latin-1 conversion.
    auto query = rip::parseCddbQueryReply(http("200 misc 1 Mot\xF6rhead / Ace of Spades"));
    ASSERT_EQ(query.matches.size(), 1u);
    EXPECT_EQ(query.matches[0].artist, "Mot\xC3\xB6rhead");
}

TEST(CddbText, Latin1CoversEveryByte)
{
    std::string all;
    // Bytes 1 to 255: the 127 below 0x80 stay single bytes and the 128 above take two each, 383 in
    // all. Byte 0 is left out.
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    std::string utf8 = rip::latin1ToUtf8(all);
    EXPECT_EQ(utf8.size(), 127u + 2u * 128u);
    EXPECT_EQ(utf8.substr(utf8.size() - 2), "\xC3\xBF");
    EXPECT_EQ(rip::latin1ToUtf8("\xA0\xC0"), "\xC2\xA0\xC3\x80");
}

TEST(CddbReadReply, LongTextsAreCutOnCharacterBoundaries)
{
    // 300 Latin-1 bytes become 600 UTF-8 bytes, well over the 255-byte limit for a title.
    std::string longTitle(300, '\xE9'); // 600 bytes once in UTF-8
    std::string longDisc(600, 'x');
    auto result = rip::parseCddbReadReply(http("210 misc 1\r\nDTITLE=" + longDisc + "\r\nDTITLE=" + longDisc + "\r\nTTITLE0=" + longTitle + "\r\n"));
    // The two 600-byte DTITLE parts join into 1200 bytes, which are cut to 1023.
    EXPECT_EQ(result.discTitle.size(), 1023u);
    ASSERT_EQ(result.titles.size(), 1u);
    EXPECT_EQ(result.titles[0].title.size(), 254u); // 127 two-byte characters: 255 would split one
    // A 150-byte category, a 40-byte id and a 600-byte rest are cut to 99, 29 and 254 bytes, and
    // the kept line to at most 1023.
    auto match = rip::parseCddbMatchLine(std::string(150, 'c') + " " + std::string(40, 'd') + " " + rip::latin1ToUtf8(longTitle));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->category.size(), 99u);
    EXPECT_EQ(match->discId.size(), 29u);
    EXPECT_EQ(match->artist.size(), 254u);
    EXPECT_LE(match->line.size(), 1023u);
}

TEST(CddbReply, BinaryAndCutOffRepliesNeverBreakTheParsers)
{
    // The fixed seed gives the same 200 random inputs on every run.
    std::mt19937 random(7);
    std::string prefix = http("210 rock 1\r\nDTITLE=A / B\r\nTTITLE0=");
    for (int round = 0; round < 200; ++round) {
        // Odd rounds put the random bytes after a valid header and TTITLE0=, so they land in a
        // title.
        std::string bytes = round % 2 ? prefix : std::string {};
        std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3000)(random);
        for (std::size_t i = 0; i < size; ++i)
            bytes += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        auto read = rip::parseCddbReadReply(bytes);
        // Each title must stay within 255 bytes, name a track from 0 to 98 and hold no byte below
        // 0x20.
        for (auto const& title : read.titles) {
            EXPECT_LE(title.title.size(), 255u);
            EXPECT_GE(title.track, 0);
            EXPECT_LT(title.track, 99);
            for (char c : title.title)
                EXPECT_GE(static_cast<unsigned char>(c), 0x20);
        }
        auto query = rip::parseCddbQueryReply(bytes);
        for (auto const& match : query.matches)
            EXPECT_FALSE(match.discId.empty());
    }
    // Every prefix of the valid header is parsed too, cut at each byte; the only requirement is
    // that parsing finishes.
    for (std::size_t cut = 0; cut < prefix.size(); ++cut)
        (void)rip::parseCddbReadReply(prefix.substr(0, cut));
}

}
}
