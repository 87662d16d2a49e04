/*
 * Turns the HTTP replies of a CDDB server into query and read results. cddbReplyOf strips the HTTP
 * headers, converts the body from ISO-8859-1 to UTF-8 and takes its three-digit code. The two
 * parsers then walk the body's lines with Lines, skipping the status line or reading matches from
 * it. isCompleteCddbReply, with failedHttpStatus, tells a receiving loop when it may stop reading.
 * Every kept text passes through cleanCddbValue and is cut to the CddbRecords limits.
 */
#include "rip/cddb/CddbReply.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "rip/cddb/CddbText.h"

#include <cctype>
#include <map>

namespace zd::rip {

namespace {

// Only space and tab count as blanks; CR and LF are removed by Lines before words are split.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// The text up to the first blank; `rest` becomes what follows, leading blanks removed.
std::string_view firstWord(std::string_view text, std::string_view& rest)
{
    // When the text holds no blank, the whole text is the word and `rest` becomes empty.
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    rest = skipBlanks(text.substr(end));
    return text.substr(0, end);
}

// Walks the lines of a text; a line ends at LF, and a CR before it is dropped.
class Lines {
public:
    explicit Lines(std::string_view text) : m_text(text) { }

    // A text ending in "\n" yields no empty last line, because the position then equals the size;
    // "a\n\nb" yields "a", "" and "b".
    std::optional<std::string_view> next()
    {
        if (m_position >= m_text.size())
            return std::nullopt;
        std::size_t end = m_text.find('\n', m_position);
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view line = m_text.substr(m_position, end - m_position);
        // Without a final LF this moves one past the size, which the check above still treats as
        // the end.
        m_position = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    }

private:
    std::string_view m_text;
    std::size_t m_position { 0 };
};

// The n of "TTITLEn=" from the text between the key and "=": one or two digits, 0 to 98 (a disc
// holds at most 99 tracks).
std::optional<int> trackNumberOf(std::string_view digits)
{
    digits = core::text::trim(digits);
    // Three or more characters are rejected before parsing, so "100" never reaches parseDecimal.
    if (digits.empty() || digits.size() > 2)
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    // A failed parse falls back to disc::kMaxTracks, which the comparison below rejects like any
    // number that is too high.
    int track = core::text::parseDecimal(digits).value_or(disc::kMaxTracks);
    return track < disc::kMaxTracks ? std::optional<int>(track) : std::nullopt;
}

}

std::optional<CddbReplyText> cddbReplyOf(std::string_view httpReply)
{
    std::string_view reply = httpReply;
    // White space before "HTTP" is skipped.
    while (!reply.empty() && std::isspace(static_cast<unsigned char>(reply.front())))
        reply.remove_prefix(1);
    if (!core::text::startsWithIgnoringCase(reply, "HTTP"))
        return std::nullopt;
    std::size_t headersEnd = reply.find("\r\n\r\n");
    if (headersEnd == std::string_view::npos)
        return std::nullopt;
    // The body starts four bytes after the blank line's first byte, past the whole "\r\n\r\n".
    std::string_view body = core::text::trim(reply.substr(headersEnd + 4));

    CddbReplyText cddb;
    cddb.text = latin1ToUtf8(body);
    // The digits are read from the raw body; they are ASCII, so the conversion does not move them.
    // "210 rock ..." gives 210.
    if (body.size() >= 3 && std::isdigit(static_cast<unsigned char>(body[0])) && std::isdigit(static_cast<unsigned char>(body[1]))
        && std::isdigit(static_cast<unsigned char>(body[2])))
        cddb.code = (body[0] - '0') * 100 + (body[1] - '0') * 10 + (body[2] - '0');
    return cddb;
}

bool isCompleteCddbReply(std::string_view received)
{
    std::size_t headersEnd = received.find("\r\n\r\n");
    if (headersEnd == std::string_view::npos)
        return false;
    // The headers keep the last header's "\r\n", so every find in the loop below finds a line end.
    std::string_view headers = received.substr(0, headersEnd + 2);
    std::string_view body = received.substr(headersEnd + 4);
    for (std::size_t start = 0; start < headers.size();) {
        std::size_t end = headers.find("\r\n", start);
        std::string_view line = headers.substr(start, end - start);
        start = end + 2;
        // The first Content-Length header decides. A value that does not parse or is negative
        // gives false, so reading goes on.
        if (core::text::startsWithIgnoringCase(line, "Content-Length:")) {
            // 15 is the length of "Content-Length:".
            auto length = core::text::parseDecimal(core::text::trim(line.substr(15)));
            return length && *length >= 0 && body.size() >= static_cast<std::size_t>(*length);
        }
    }
    if (failedHttpStatus(received))
        return false; // an error page of unknown length: read to the end
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front())))
        body.remove_prefix(1);
    std::size_t firstLineEnd = body.find('\n');
    // A complete reply needs its whole first line and a digit as the code's second character;
    // until then reading continues.
    if (firstLineEnd == std::string_view::npos || body.size() < 3 || !std::isdigit(static_cast<unsigned char>(body[1])))
        return false;
    // CDDB codes x1x announce lines of data up to a line holding only ".".
    if (body[1] != '1')
        return true;
    std::string_view rest = body.substr(firstLineEnd + 1);
    // The "." line may follow the status line directly or come later, ending in LF or CRLF.
    return rest.starts_with(".\n") || rest.starts_with(".\r\n") || rest.find("\n.\n") != std::string_view::npos
        || rest.find("\n.\r\n") != std::string_view::npos;
}

std::optional<std::string> failedHttpStatus(std::string_view received)
{
    std::size_t lineEnd = received.find("\r\n");
    if (lineEnd == std::string_view::npos)
        return std::nullopt;
    std::string_view line = core::text::trim(received.substr(0, lineEnd));
    if (!core::text::startsWithIgnoringCase(line, "HTTP/"))
        return std::nullopt;
    std::size_t space = line.find(' ');
    // A status line without a space says nothing. "HTTP/1.0 404 Not Found" does not start with
    // "200" after its first space, so the line is returned.
    if (space == std::string_view::npos || core::text::trim(line.substr(space)).starts_with("200"))
        return std::nullopt;
    return latin1ToUtf8(line);
}

ArtistAndTitle splitArtistAndTitle(std::string_view text)
{
    // The search starts at index 1, so a leading "/" does not split. "AC/DC / Back" splits at its
    // first slash, giving "AC" and "DC / Back".
    std::size_t slash = text.find('/', 1);
    if (text.empty() || slash == std::string_view::npos) {
        std::string whole(core::text::trim(text));
        return { whole, whole };
    }
    return { std::string(core::text::trim(text.substr(0, slash))), std::string(core::text::trim(text.substr(slash + 1))) };
}

std::optional<CddbMatch> parseCddbMatchLine(std::string_view line)
{
    // The line is cleaned before it is split, so control characters have already become blanks and
    // act as word separators.
    std::string clean = cleanCddbValue(line);
    std::string_view rest;
    std::string_view category = firstWord(clean, rest);
    std::string_view discId = firstWord(rest, rest);
    if (category.empty() || discId.empty())
        return std::nullopt;

    ArtistAndTitle names = splitArtistAndTitle(rest);
    CddbMatch match;
    // `category` and `discId` view into `clean`, which lives until the end of this function.
    match.line = core::text::cutUtf8(clean, kCddbLineLimit);
    match.category = core::text::cutUtf8(category, kCddbCategoryLimit);
    match.discId = core::text::cutUtf8(discId, kCddbDiscIdLimit);
    match.artist = core::text::cutUtf8(names.artist, kCddbNameLimit);
    match.discTitle = core::text::cutUtf8(names.title, kCddbNameLimit);
    return match;
}

CddbQueryResult parseCddbQueryReply(std::string_view httpReply)
{
    CddbQueryResult result;
    auto reply = cddbReplyOf(httpReply);
    if (!reply)
        return result;
    result.code = reply->code;
    Lines lines(reply->text);
    std::string_view statusLine = lines.next().value_or(std::string_view {});

    if (result.code == 200) {
        // The status line of a 200 reply is "200 category discid title"; skipping four bytes drops
        // the code and its blank. The min keeps a short line from going out of range.
        if (auto match = parseCddbMatchLine(statusLine.substr(std::min<std::size_t>(4, statusLine.size()))))
            result.matches.push_back(std::move(*match));
    } else if (result.code == 211) {
        while (auto line = lines.next()) {
            // Any line starting with "." ends the list, not only a line holding a single ".".
            if (line->starts_with('.'))
                break;
            if (auto match = parseCddbMatchLine(*line))
                result.matches.push_back(std::move(*match));
        }
    }
    return result;
}

CddbReadResult parseCddbReadReply(std::string_view httpReply)
{
    CddbReadResult result;
    auto reply = cddbReplyOf(httpReply);
    if (!reply)
        return result;
    result.code = reply->code;
    if (result.code != 210)
        return result;

    // Values are joined raw, before trimming, so that a blank at the place where the server split
    // a long value is kept.
    std::string discTitle;
    std::vector<int> trackOrder;
    std::map<int, std::string> trackTitles;
    Lines lines(reply->text);
    // This skips the status line "210 ...".
    lines.next();
    while (auto line = lines.next()) {
        if (line->starts_with('.'))
            break;
        if (line->empty() || line->starts_with('#'))
            continue;
        std::size_t equals = line->find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view value = line->substr(equals + 1);
        // Keys are recognised by their prefix alone.
        if (line->starts_with("DTITLE")) {
            discTitle += value;
        } else if (line->starts_with("TTITLE")) {
            // The text between "TTITLE" and "=" must be the track number. "TTITLE12=" gives "12";
            // "TTITLE=" gives an empty text and is skipped.
            auto track = trackNumberOf(line->substr(6, equals - 6));
            if (!track)
                continue;
            // The first line of a track records its place in trackOrder. Later lines append to its
            // value, so "TTITLE1=Part " followed by "TTITLE1=Two" gives "Part Two".
            auto [entry, added] = trackTitles.try_emplace(*track);
            if (added)
                trackOrder.push_back(*track);
            entry->second += value;
        }
    }

    result.discTitle = core::text::cutUtf8(cleanCddbValue(discTitle), kCddbDiscTitleTextLimit);
    for (int track : trackOrder) {
        std::string title = core::text::cutUtf8(cleanCddbValue(trackTitles[track]), kCddbNameLimit);
        // Titles that clean to an empty text are dropped, so a track number may be missing from
        // the result.
        if (!title.empty())
            result.titles.push_back({ track, std::move(title) });
    }
    return result;
}

}
