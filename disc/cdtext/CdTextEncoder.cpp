/*
 * Builds CD-TEXT from a disc layout in one encode() call. For each block with a language, each
 * type of kEncodedTypes becomes packs: texts are packed back to back across pack boundaries, and
 * binary data goes into packs of its own. Each block then gets its size information packs. All
 * packs are concatenated, their CRCs are set, and they are grouped four at a time into R-W blocks.
 * m_sequence, m_lastPack and m_lastFill carry the pack being filled from one call to the next.
 */
#include "disc/cdtext/CdTextEncoder.h"

#include "disc/cdtext/CdTextRw.h"
#include "disc/plan/DiscPlan.h"
#include "core/text/Text.h"

#include <algorithm>

namespace zd::disc {

namespace {

// Size information layout (36 bytes per block).
constexpr int kSizeFirstTrack = 1;
constexpr int kSizeLastTrack = 2;
constexpr int kSizeCounts = 4;
constexpr int kSizeLastSequence = 20;
constexpr int kSizeLanguages = 28;

// Types encoded per block, in this order; 0x8A-0x8D are reserved and 0x8F is the size information.
constexpr std::array<int, 11> kEncodedTypes { cdtext::kTitle, cdtext::kPerformer, cdtext::kSongwriter, cdtext::kComposer,
    cdtext::kArranger, cdtext::kMessage, cdtext::kDiscId, cdtext::kGenre, cdtext::kTocInfo, cdtext::kTocInfo2, cdtext::kCode };

}

Status CdTextEncoder::encode()
{
    for (auto& packs : m_blockPacks)
        packs.clear();
    for (auto& info : m_sizeInfo)
        info.fill(0);
    m_packs.clear();
    m_blocks.clear();

    for (int block = 0; block < cdtext::kBlockCount; ++block) {
        // Blocks without a language code get no packs, even when items exist for them.
        if (m_plan.cdText().language(block) < 0)
            continue;
        // Sequence numbers restart at 0 in each block, and clearing m_lastPack keeps a text from
        // continuing into a pack of the previous block.
        m_sequence = 0;
        m_lastPack = nullptr;
        for (int type : kEncodedTypes)
            encodeType(block, type);
        int packs = static_cast<int>(m_blockPacks[block].size());
        // Example: 254 text packs plus 3 size packs make 257, more than the 256 sequence numbers a
        // byte can hold, so the block is refused.
        if (packs + kSizeInfoPacks > kMaxPacksPerBlock) {
            for (auto& blockPacks : m_blockPacks)
                blockPacks.clear();
            return Error::invalid(core::text::format("The CD-TEXT of block %d needs %d packs; a block holds at most %d. Shorten the titles and names.",
                block, packs + kSizeInfoPacks, kMaxPacksPerBlock));
        }
    }
    // Size packs come after the text packs because their counts and last sequence numbers depend
    // on them; CRCs are set only once the size packs exist.
    addSizePacks();
    for (auto const& blockPacks : m_blockPacks)
        m_packs.insert(m_packs.end(), blockPacks.begin(), blockPacks.end());
    if (m_packs.empty())
        return Error::invalid("The layout holds no CD-TEXT in a block with a language.");
    for (CdTextPack& pack : m_packs)
        pack.setCrc();
    makeSubChannelBlocks();
    return {};
}

void CdTextEncoder::encodeType(int block, int packType)
{
    CdTextItem const* disc = m_plan.cdText().find(packType, block);
    if (disc)
        encodeItem(*disc, block, 0);
    if (!cdtext::isPerTrackType(packType))
        return;
    bool anyTrack = false;
    for (int i = 0; i < m_plan.trackCount() && !anyTrack; ++i)
        anyTrack = m_plan.track(i).cdText.find(packType, block) != nullptr;
    if (!anyTrack)
        return;
    // Readers number the texts of a type one after the other, so every track needs one: the
    // disc's code is preceded by an empty one, and a track without a text of its own repeats the
    // disc's, or gets an empty one when the disc has none either.
    CdTextItem const empty = CdTextItem::latin1Text(packType, block, {});
    if (!disc && packType == cdtext::kCode)
        encodeItem(empty, block, 0);
    for (int i = 0; i < m_plan.trackCount(); ++i) {
        CdTextItem const* own = m_plan.track(i).cdText.find(packType, block);
        encodeItem(own ? *own : disc ? *disc : empty, block, i + 1);
    }
}

void CdTextEncoder::encodeItem(CdTextItem const& item, int block, int track)
{
    if (item.kind == CdTextKind::Binary)
        encodeBinary(item.data, item.packType, block);
    else
        encodeText(item, block, track);
}

CdTextPack& CdTextEncoder::newPack(int packType, int track, int block, int characterPosition)
{
    CdTextPack pack;
    pack.bytes[0] = static_cast<std::uint8_t>(packType);
    pack.bytes[1] = static_cast<std::uint8_t>(track);
    // Past 255 the block is refused as a whole once its packs are counted.
    pack.bytes[2] = static_cast<std::uint8_t>(m_sequence++);
    // Byte 3 holds the block in its high four bits and the character position, capped at 15, in
    // its low four bits.
    pack.bytes[3] = static_cast<std::uint8_t>((block << 4) | std::min(characterPosition, 15));
    m_blockPacks[block].push_back(pack);
    // m_lastPack is taken after push_back, so a reallocation of the vector cannot leave it stale;
    // it stays valid until the next pack is added.
    m_lastPack = &m_blockPacks[block].back();
    m_lastFill = 0;
    return *m_lastPack;
}

void CdTextEncoder::encodeText(CdTextItem const& item, int block, int track)
{
    std::size_t placed = 0;
    std::size_t const length = item.data.size();
    // A text continues in the previous pack only when that pack has the same type and free data
    // bytes, so the texts of one type run together.
    if (m_lastPack && m_lastPack->type() == item.packType && m_lastFill < CdTextPack::kDataBytes) {
        std::size_t piece = std::min<std::size_t>(CdTextPack::kDataBytes - m_lastFill, length);
        std::copy_n(item.data.begin(), piece, m_lastPack->bytes.begin() + CdTextPack::kDataOffset + m_lastFill);
        m_lastFill += static_cast<int>(piece);
        placed = piece;
    }
    while (placed < length) {
        // The position is the number of this text's bytes already placed, capped at 15: if 5 bytes
        // fitted into the previous pack, the new pack carries 5.
        CdTextPack& pack = newPack(item.packType, track, block, static_cast<int>(std::min<std::size_t>(placed, 15)));
        std::size_t piece = std::min<std::size_t>(CdTextPack::kDataBytes, length - placed);
        std::copy_n(item.data.begin() + static_cast<std::ptrdiff_t>(placed), piece, pack.bytes.begin() + CdTextPack::kDataOffset);
        m_lastFill = static_cast<int>(piece);
        placed += piece;
    }
}

void CdTextEncoder::encodeBinary(std::span<std::uint8_t const> bytes, int packType, int block)
{
    int piece = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += CdTextPack::kDataBytes, ++piece) {
        // For binary data the track byte numbers the pieces 0, 1, 2 and so on, instead of holding
        // a track.
        CdTextPack& pack = newPack(packType, piece, block, 0);
        std::size_t count = std::min<std::size_t>(CdTextPack::kDataBytes, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, pack.bytes.begin() + CdTextPack::kDataOffset);
        // Binary packs are never continued.
        m_lastFill = CdTextPack::kDataBytes;
    }
}

void CdTextEncoder::addSizePacks()
{
    // Every block's size information lists the last sequence number and language of all blocks.
    for (int block = 0; block < cdtext::kBlockCount; ++block) {
        if (m_blockPacks[block].empty())
            continue;
        // Example: 10 text packs take sequence numbers 0 to 9 and the size packs take 10 to 12, so
        // the last one is 12.
        int lastSequence = static_cast<int>(m_blockPacks[block].size()) - 1 + kSizeInfoPacks;
        for (auto& info : m_sizeInfo) {
            info[kSizeLastSequence + block] = static_cast<std::uint8_t>(lastSequence);
            info[kSizeLanguages + block] = static_cast<std::uint8_t>(m_plan.cdText().language(block));
        }
        auto& own = m_sizeInfo[block];
        own[0] = 0; // ISO 8859-1
        own[kSizeFirstTrack] = 1;
        own[kSizeLastTrack] = static_cast<std::uint8_t>(m_plan.trackCount());
        own[3] = 0; // no copy protection
        for (CdTextPack const& pack : m_blockPacks[block])
            ++own[kSizeCounts + (pack.type() - cdtext::kFirstPackType)];
        own[kSizeCounts + (cdtext::kSizeInfo - cdtext::kFirstPackType)] = kSizeInfoPacks;
    }
    // Encoding waits for this second loop so that each block's size information already lists
    // every other block.
    for (int block = 0; block < cdtext::kBlockCount; ++block) {
        if (m_blockPacks[block].empty())
            continue;
        // Starting at the text pack count makes the size packs continue the block's numbering.
        m_sequence = static_cast<int>(m_blockPacks[block].size());
        auto const info = m_sizeInfo[block];
        encodeBinary(info, cdtext::kSizeInfo, block);
    }
}

void CdTextEncoder::makeSubChannelBlocks()
{
    int count = rwBlockCount(static_cast<int>(m_packs.size()));
    m_blocks.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        std::array<CdTextPack, kPacksPerRwBlock> four;
        for (int j = 0; j < kPacksPerRwBlock; ++j)
            four[j] = m_packs[(static_cast<std::size_t>(k) * kPacksPerRwBlock + j) % m_packs.size()];
        m_blocks[k].addRwSymbols(rwSymbolsOf(four));
    }
}

}
