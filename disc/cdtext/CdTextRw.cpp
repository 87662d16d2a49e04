/*
 * Converts between four CD-TEXT packs and the 96 six-bit symbols of one R-W sub-channel block, and
 * counts the blocks that cyclic passes over a pack list need. Each 18-byte pack splits into six
 * 3-byte groups of four symbols each, so 4 × 6 × 4 gives exactly 96 symbols; packsOfRwSymbols
 * reads them back in the same order.
 */
#include "disc/cdtext/CdTextRw.h"

namespace zd::disc {

std::array<std::uint8_t, kRwBlockBytes> rwSymbolsOf(std::span<CdTextPack const, kPacksPerRwBlock> packs)
{
    std::array<std::uint8_t, kRwBlockBytes> symbols {};
    std::size_t n = 0;
    for (CdTextPack const& pack : packs) {
        for (std::size_t i = 0; i < CdTextPack::kSize; i += 3) {
            std::uint8_t b0 = pack.bytes[i];
            std::uint8_t b1 = pack.bytes[i + 1];
            std::uint8_t b2 = pack.bytes[i + 2];
            symbols[n++] = static_cast<std::uint8_t>(b0 >> 2);
            // The second symbol joins the low two bits of b0 with the high nibble of b1; for
            // example b0 = 0xFF and b1 = 0x00 give 0x30.
            symbols[n++] = static_cast<std::uint8_t>(((b0 << 4) & 0x30) | (b1 >> 4));
            symbols[n++] = static_cast<std::uint8_t>(((b1 << 2) & 0x3C) | (b2 >> 6));
            symbols[n++] = static_cast<std::uint8_t>(b2 & 0x3F);
        }
    }
    return symbols;
}

std::array<CdTextPack, kPacksPerRwBlock> packsOfRwSymbols(std::span<std::uint8_t const, kRwBlockBytes> symbols)
{
    std::array<CdTextPack, kPacksPerRwBlock> packs {};
    std::size_t n = 0;
    for (CdTextPack& pack : packs) {
        for (std::size_t i = 0; i < CdTextPack::kSize; i += 3) {
            // Only bits 0-5 of each symbol are used, so whatever the upper two bits hold does not
            // reach the packs.
            unsigned s0 = symbols[n++] & 0x3Fu;
            unsigned s1 = symbols[n++] & 0x3Fu;
            unsigned s2 = symbols[n++] & 0x3Fu;
            unsigned s3 = symbols[n++] & 0x3Fu;
            pack.bytes[i] = static_cast<std::uint8_t>((s0 << 2) | (s1 >> 4));
            pack.bytes[i + 1] = static_cast<std::uint8_t>(((s1 & 0x0F) << 4) | (s2 >> 2));
            pack.bytes[i + 2] = static_cast<std::uint8_t>(((s2 & 0x03) << 6) | s3);
        }
    }
    return packs;
}

int rwBlockCount(int packs)
{
    if (packs <= 0)
        return 0;
    // The block count times four is the least multiple of P that 4 divides: 10 packs give 5 blocks
    // (20 packs, two passes), 7 packs give 7 blocks (28 packs, four passes).
    if (packs % 4 == 0)
        return packs / 4;
    if (packs % 4 == 2)
        return packs / 2;
    return packs;
}

}
