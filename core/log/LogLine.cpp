/*
 * Builds log lines from a local-time stamp, four spaces, the text and a CR LF; logLineNow stamps
 * them with the current time.
 */
#include "core/log/LogLine.h"

#include "core/text/Text.h"

#include <string>

namespace zd::core {

std::string formatLogLine(std::string_view text, std::tm const& localTime)
{
    return text::format("[%02d:%02d:%02d]    ", localTime.tm_hour, localTime.tm_min, localTime.tm_sec)
        + std::string(text) + "\r\n";
}

std::string logLineNow(std::string_view text)
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    // localtime_r fills a local struct, so threads logging at the same time do not share the
    // static result that localtime uses.
    localtime_r(&now, &local);
    return formatLogLine(text, local);
}

}
