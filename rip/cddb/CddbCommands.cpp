/*
 * Builds the form-data strings posted to a CDDB server for a query and for a read. Separators
 * inside the greeting are turned into "+".
 */
#include "rip/cddb/CddbCommands.h"

#include "core/text/Text.h"

namespace zd::rip {

namespace {

// Form data has no blanks, and the greeting's "user@host" travels as "user+host": every "@" and
// blank from the second character on becomes "+".
void plusSeparators(std::string& text)
{
    // Starting at index 1 keeps a leading "@" or blank as it is.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '@' || text[i] == ' ')
            text[i] = '+';
    }
}

}

std::string cddbGreetingWord(std::string_view text)
{
    std::string word(text);
    plusSeparators(word);
    return word;
}

std::string cddbQueryCommand(CddbDiscId const& disc, std::string_view email)
{
    // The disc id is printed as eight lower-case hex digits with leading zeros, followed by the
    // track count in decimal.
    std::string command = core::text::format("cmd=cddb+query+%08x+%d+", static_cast<unsigned>(disc.id), disc.trackCount);
    for (int offset : disc.frameOffsets)
        command += core::text::format("%d+", offset);
    command += core::text::format("%d&hello=", disc.leadOutSeconds);
    command += email;
    command += '+';
    command += kCddbClientName;
    command += "&proto=3";
    // Applied to the whole command, so blanks in the email and the client name become "+", e.g.
    // "Zudevadud 1.20" gives "Zudevadud+1.20".
    plusSeparators(command);
    return command;
}

std::string cddbReadCommand(CddbMatch const& match, std::string_view email)
{
    // Category and disc id go in unchanged; only the email and the client name pass through
    // cddbGreetingWord.
    return "cmd=cddb+read+" + match.category + "+" + match.discId + "&hello=" + cddbGreetingWord(email) + "+"
        + cddbGreetingWord(kCddbClientName) + "&proto=3\r\n";
}

}
