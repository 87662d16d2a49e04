#pragma once

#include "rip/cddb/CddbDiscId.h"
#include "rip/cddb/CddbRecords.h"

#include <string>
#include <string_view>

namespace zd::rip {

// The client name sent in every greeting: program name and version.
inline constexpr std::string_view kCddbClientName = "Zudevadud 1.20";

// A word of the greeting as the form data carries it: every "@" and blank after the first
// character becomes "+" ("user@host" gives "user+host").
std::string cddbGreetingWord(std::string_view text);

// The form data of a query, without a line end:
// "cmd=cddb+query+DISCID+N+OFFSET+...+SECONDS&hello=EMAIL+CLIENT&proto=3".
std::string cddbQueryCommand(CddbDiscId const& disc, std::string_view email);

// The form data of a read for one match, ending with CR LF:
// "cmd=cddb+read+CATEGORY+DISCID&hello=EMAIL+CLIENT&proto=3\r\n".
std::string cddbReadCommand(CddbMatch const& match, std::string_view email);

}
