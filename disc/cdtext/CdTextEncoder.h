#pragma once

#include "disc/cdtext/CdTextItem.h"
#include "disc/cdtext/CdTextPack.h"
#include "disc/subchannel/PwSubChannel96.h"
#include "core/base/Error.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zd::disc {

class DiscPlan;

// Turns the CD-TEXT items of a disc layout into packs (text packs in type order per block, then
// each block's three size information packs) and into the 96-byte R-W sub-channel blocks that
// the lead-in carries, one per sector, cycling.
class CdTextEncoder {
public:
    static constexpr int kSizeInfoBytes = 36;
    static constexpr int kSizeInfoPacks = 3;
    // The sequence number is one byte: a block holds at most 256 packs, its size packs included.
    static constexpr int kMaxPacksPerBlock = 256;

    // The layout must outlive the encoder.
    explicit CdTextEncoder(DiscPlan const& plan) : m_plan(plan) { }

    // Builds packs and blocks anew. Fails when no block with a language holds an item, or when a
    // block would need more than 256 packs (the texts are too long for CD-TEXT); nothing is kept
    // then.
    Status encode();

    std::vector<CdTextPack> const& packs() const { return m_packs; }
    std::vector<PwSubChannel96> const& subChannelBlocks() const { return m_blocks; }
    int subChannelBlockCount() const { return static_cast<int>(m_blocks.size()); }
    // Character code, first and last track, protection flags, pack counts of types 0x80-0x8F,
    // last sequence number and language code of each block.
    std::array<std::uint8_t, kSizeInfoBytes> const& sizeInformation(int block) const { return m_sizeInfo[block]; }

private:
    void encodeType(int block, int packType);
    void encodeItem(CdTextItem const& item, int block, int track);
    void encodeText(CdTextItem const& item, int block, int track);
    void encodeBinary(std::span<std::uint8_t const> bytes, int packType, int block);
    CdTextPack& newPack(int packType, int track, int block, int characterPosition);
    void addSizePacks();
    void makeSubChannelBlocks();

    DiscPlan const& m_plan;
    std::array<std::vector<CdTextPack>, cdtext::kBlockCount> m_blockPacks;
    std::array<std::array<std::uint8_t, kSizeInfoBytes>, cdtext::kBlockCount> m_sizeInfo {};
    int m_sequence { 0 };  // next sequence number of the block being encoded
    int m_lastFill { 0 };  // data bytes used in the most recent pack
    CdTextPack* m_lastPack { nullptr };
    std::vector<CdTextPack> m_packs;
    std::vector<PwSubChannel96> m_blocks;
};

}
