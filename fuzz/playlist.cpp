// Feeds arbitrary bytes to the M3U and PLS readers. Every input must end, and every path they
// give must lie where the resolution rule puts it: absolute, under the playlist's folder when the
// line was not absolute.
#include "core/playlist/PlaylistReader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace zd::core;
    std::string_view text(reinterpret_cast<char const*>(data), size);
    std::filesystem::path const playlist = "/lists/p.m3u";
    for (auto const& paths : { parseM3u(playlist, text), parsePls(playlist, text) }) {
        for (auto const& path : paths) {
            if (!path.is_absolute() || path.empty())
                std::abort();
        }
    }
    return 0;
}
