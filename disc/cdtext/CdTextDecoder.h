#pragma once

#include "disc/cdtext/CdTextPack.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zd::disc {

// Reading CD-TEXT back: from the lead-in's R-W blocks to packs, and from packs to texts. Used to
// check what the encoder wrote and by a recorder emulation that receives the lead-in.

// Four packs from each 96-byte block (bits 0-5 of each byte); a partial block at the end is
// ignored.
std::vector<CdTextPack> packsFromRwBlocks(std::span<std::uint8_t const> blocks);

// A lead-in repeats its packs cyclically: the packs before the first pack comes round again.
std::vector<CdTextPack> firstPass(std::span<CdTextPack const> packs);

// The texts and size information of one block.
struct CdTextBlock {
    int block { 0 };
    int language { -1 };  // from the size information; -1 without one
    bool hasSizeInfo { false };
    std::array<std::uint8_t, 36> sizeInfo {};
    // Per text type (0x80-0x85, 0x8E): track number (0 = disc) to its text, ISO 8859-1.
    std::map<int, std::map<int, std::string>> texts;
    // Per binary type (0x88, 0x89, 0x8F...): the data bytes in pack order.
    std::map<int, std::vector<std::uint8_t>> binary;

    std::string text(int packType, int track) const;
};

struct CdTextContent {
    std::vector<CdTextBlock> blocks; // in block order, only blocks that have packs
    int badCrcPacks { 0 };           // packs whose CRC does not check; they are left out

    CdTextBlock const* block(int number) const;
};

// Sorts the packs into blocks and types and joins the texts: each zero byte ends the text of a
// track, the first text of a pack belonging to the pack's track number. Texts of tracks beyond the
// last track of the size information (the zero padding of a last pack) are dropped.
CdTextContent readCdTextPacks(std::span<CdTextPack const> packs);

}
