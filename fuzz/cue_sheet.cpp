// CUE sheets over arbitrary bytes, as the emulated drive reads them for its disc. A sheet that is
// accepted must describe tracks that count up by one from a number of 1 to 99, each with an
// INDEX 01 in one of its files.

#include "disc/cue/CueFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto cue = zd::disc::parseCueFile(std::string_view(reinterpret_cast<char const*>(data), size));
    if (!cue.ok())
        return 0;
    if (cue->tracks.empty() || cue->files.empty())
        std::abort();
    for (std::size_t i = 0; i < cue->tracks.size(); ++i) {
        auto const& track = cue->tracks[i];
        if (track.number < 1 || track.number > 99 || track.index1 < 0 || track.file >= cue->files.size()
            || track.index0File >= cue->files.size())
            std::abort();
        if (i > 0 && track.number != cue->tracks[i - 1].number + 1)
            std::abort();
    }
    return 0;
}
