// Feeds arbitrary bytes to the cue sheet validator: the first byte picks the disc type, the rest is
// the sheet. It must end on every input without reading past it, and what it accepts must
// describe a disc the sub-channel encoder can walk.
#include "disc/cuesheet/CueSheetValidator.h"
#include "core/log/LogLine.h"

#include <cstdint>
#include <span>

namespace {

class DiscardLog : public zd::core::LogSink {
public:
    void log(std::string_view) override { }
};

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int const types[4] = { 0x00, 0x10, 0x20, data[0] };
    DiscardLog log;
    auto summary = zd::disc::validateCueSheet(std::span(data + 1, size - 1), types[data[0] & 3], &log);
    if (!summary.ok())
        return 0;
    bool sound = summary->firstTrack >= 1 && summary->firstTrack <= summary->lastTrack && summary->lastTrack <= 99
        && summary->leadOutTime.isValid() && (summary->leadInEntry == 0 || summary->leadInEntry == 2)
        && (summary->catalogNumber.empty() || summary->catalogNumber.size() == 13);
    if (!sound)
        __builtin_trap();
    return 0;
}
