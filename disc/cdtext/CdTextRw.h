#pragma once

#include "disc/cdtext/CdTextPack.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zd::disc {

// Four packs (72 bytes) fill the R-W bits of one 96-byte sub-channel block: every three bytes
// give four 6-bit symbols.
inline constexpr int kPacksPerRwBlock = 4;
inline constexpr int kRwBlockBytes = 96;

std::array<std::uint8_t, kRwBlockBytes> rwSymbolsOf(std::span<CdTextPack const, kPacksPerRwBlock> packs);
// The inverse: the four packs whose bytes the symbols (bits 0-5 of each byte) carry.
std::array<CdTextPack, kPacksPerRwBlock> packsOfRwSymbols(std::span<std::uint8_t const, kRwBlockBytes> symbols);

// How many blocks make whole passes over `packs` packs taken four at a time, cyclically: P/4 when
// 4 divides P, P/2 when P mod 4 = 2, P otherwise.
int rwBlockCount(int packs);

}
