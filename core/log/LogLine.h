#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zd::core {

// One line of the log window: "[hh:mm:ss]    text" and a CR LF, in local time.
std::string formatLogLine(std::string_view text, std::tm const& localTime);
std::string logLineNow(std::string_view text);

// Where jobs send their log lines. Implemented by the log window and by the command line.
class LogSink {
public:
    virtual ~LogSink() = default;
    // `text` is the message alone; the sink adds the time stamp with formatLogLine.
    virtual void log(std::string_view text) = 0;
    // A line that reports a failure; sinks that can show it apart (in another colour) do so.
    virtual void logError(std::string_view text) { log(text); }
};

}
