#pragma once

#include "rip/cddb/CddbRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace zd::rip {

// The CDDB reply inside an HTTP reply, converted from ISO-8859-1 to UTF-8: the three-digit
// status code (0 when the text does not start with three digits) and the text from the status
// line on. Nothing when the reply does not start with "HTTP" (any case, after white space) or
// has no blank line after its headers. The HTTP status itself is not examined.
struct CddbReplyText {
    int code { 0 };
    std::string text;
};
std::optional<CddbReplyText> cddbReplyOf(std::string_view httpReply);

// Whether the bytes received so far hold a whole reply: the HTTP headers and, as the headers'
// Content-Length gives it, the body; without one, a CDDB status line whose code says the reply
// is one line, or a multi-line reply (a code of the form x1x) up to its terminating "." line.
bool isCompleteCddbReply(std::string_view received);

// The HTTP status line of a reply ("HTTP/1.0 404 Not Found") when its status is not 200;
// nothing for a 200 reply or a reply too short to say.
std::optional<std::string> failedHttpStatus(std::string_view received);

// A query reply: 200 gives the one exact match of the status line, 211 one match per line up to
// the "." line; any other code gives none.
CddbQueryResult parseCddbQueryReply(std::string_view httpReply);

// A read reply (code 210): the DTITLE text and the TTITLEn titles. Lines that repeat a key
// continue its value, as CDDB servers split long values. Comments, empty lines and other keys
// are skipped; the text ends at the "." line or, without one, at the end of the reply.
CddbReadResult parseCddbReadReply(std::string_view httpReply);

// "category discid title text" as a match; nothing when the line lacks a category or disc id.
std::optional<CddbMatch> parseCddbMatchLine(std::string_view line);

// "Artist / Title": split at the first "/" after the first character, both parts trimmed;
// without such a "/", both are the whole text.
struct ArtistAndTitle {
    std::string artist;
    std::string title;
};
ArtistAndTitle splitArtistAndTitle(std::string_view text);

}
