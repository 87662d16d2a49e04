#pragma once

#include "core/log/LogLine.h"

#include <string>
#include <string_view>
#include <vector>

namespace zd::test {

// Keeps every diagnostic line it is given, for tests to compare.
class CaptureLog : public core::LogSink {
public:
    void log(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

}
