// Feeds arbitrary bytes to the CD-TEXT reader twice: as 18-byte packs one after the other (a
// CDTEXTFILE) and as the R-W sub-channel blocks of a lead-in. Every input must end, a pack whose
// CRC fails must be counted and left out, and no text may belong to a track beyond 99.
#include "disc/cdtext/CdTextDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void check(zd::disc::CdTextContent const& content, std::size_t packCount)
{
    if (content.badCrcPacks < 0 || static_cast<std::size_t>(content.badCrcPacks) > packCount)
        std::abort();
    for (auto const& block : content.blocks) {
        for (auto const& [type, tracks] : block.texts) {
            for (auto const& [track, text] : tracks) {
                if (track < 0 || track > 99)
                    std::abort();
            }
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace zd::disc;
    std::vector<CdTextPack> packs(size / CdTextPack::kSize);
    for (std::size_t i = 0; i < packs.size(); ++i)
        std::copy_n(data + i * CdTextPack::kSize, CdTextPack::kSize, packs[i].bytes.begin());
    check(readCdTextPacks(packs), packs.size());

    auto fromLeadIn = packsFromRwBlocks(std::span<std::uint8_t const>(data, size));
    auto pass = firstPass(fromLeadIn);
    check(readCdTextPacks(pass), pass.size());
    return 0;
}
