// Feeds arbitrary bytes to the emulated recorder as a session-at-once cue sheet. It must end on
// every input, and every sheet it accepts must give an image CUE sheet that the reader side of
// the emulated drive parses, with one TRACK per track of the sheet.
#include "disc/cue/CueFile.h"
#include "disc/cue/ImageCueText.h"
#include "emulator/recorder/SessionCueSheet.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    zd::emulator::SessionPlan plan;
    if (zd::emulator::readSessionCueSheet(std::span(data, size), zd::emulator::BlankDisc::minutes(80), plan))
        return 0;
    auto text = zd::disc::imageCueText(plan.layout, "disc.bin", {}, {});
    auto parsed = zd::disc::parseCueFile(text);
    if (!parsed.ok() || parsed->tracks.size() != plan.layout.tracks.size())
        std::abort();
    for (auto const& run : plan.generated) {
        if (run.start >= run.end)
            std::abort();
    }
    return 0;
}
