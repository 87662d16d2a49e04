/*
 * Decodes CD-TEXT read from a lead-in. R-W blocks are split into packs, and firstPass keeps one
 * cycle of the repeated packs. readCdTextPacks groups the packs whose CRC checks by block and type
 * and orders them by sequence number. It then either joins zero-terminated texts per track or
 * concatenates the binary data. A block's size information, when whole, supplies its language and
 * last track, which limits the texts kept.
 */
#include "disc/cdtext/CdTextDecoder.h"

#include "disc/CdLimits.h"
#include "disc/cdtext/CdTextItem.h"
#include "disc/cdtext/CdTextRw.h"

#include <algorithm>

namespace zd::disc {

namespace {

bool isTextType(int type)
{
    return cdtext::isPerTrackType(type) || type == cdtext::kDiscId;
}

void joinTexts(CdTextBlock& block, int type, std::vector<CdTextPack const*> const& packs)
{
    auto& texts = block.texts[type];
    // current carries over from one pack to the next, so a text split over several packs is
    // joined; bytes after the last zero byte are never stored.
    std::string current;
    for (CdTextPack const* pack : packs) {
        int track = pack->track();
        for (std::uint8_t byte : pack->data()) {
            if (byte != 0) {
                current.push_back(static_cast<char>(byte));
                continue;
            }
            // A disc has tracks 1 to 99 (0 is the disc): damaged packs that count past them carry
            // no text of this disc.
            if (track <= kMaxTracks)
                texts.emplace(track, current);
            current.clear();
            ++track;
        }
    }
}

}

std::vector<CdTextPack> packsFromRwBlocks(std::span<std::uint8_t const> blocks)
{
    std::vector<CdTextPack> packs;
    // The loop condition stops before a partial block: 200 bytes give two 96-byte blocks, and the
    // last 8 bytes are ignored.
    for (std::size_t offset = 0; offset + kRwBlockBytes <= blocks.size(); offset += kRwBlockBytes) {
        auto four = packsOfRwSymbols(blocks.subspan(offset).first<kRwBlockBytes>());
        packs.insert(packs.end(), four.begin(), four.end());
    }
    return packs;
}

std::vector<CdTextPack> firstPass(std::span<CdTextPack const> packs)
{
    if (packs.empty())
        return {};
    // The search starts after the first pack so that pack cannot match itself; when nothing
    // repeats, the whole span is returned.
    auto again = std::find(packs.begin() + 1, packs.end(), packs.front());
    return { packs.begin(), again };
}

std::string CdTextBlock::text(int packType, int track) const
{
    auto type = texts.find(packType);
    if (type == texts.end())
        return {};
    auto found = type->second.find(track);
    return found == type->second.end() ? std::string {} : found->second;
}

CdTextBlock const* CdTextContent::block(int number) const
{
    auto found = std::find_if(blocks.begin(), blocks.end(), [&](CdTextBlock const& b) { return b.block == number; });
    return found == blocks.end() ? nullptr : &*found;
}

CdTextContent readCdTextPacks(std::span<CdTextPack const> packs)
{
    CdTextContent content;
    // Per block and type, the packs in sequence order.
    std::map<int, std::map<int, std::vector<CdTextPack const*>>> sorted;
    for (CdTextPack const& pack : packs) {
        if (!pack.crcValid()) {
            ++content.badCrcPacks;
            continue;
        }
        sorted[pack.block()][pack.type()].push_back(&pack);
    }
    for (auto& [number, types] : sorted) {
        CdTextBlock block;
        block.block = number;
        for (auto& [type, typePacks] : types) {
            // stable_sort keeps packs with equal sequence numbers, such as those of a second pass,
            // in the order they arrived.
            std::stable_sort(typePacks.begin(), typePacks.end(),
                [](CdTextPack const* a, CdTextPack const* b) { return a->sequence() < b->sequence(); });
            // A text type whose first pack is marked double-byte is not joined; its data goes into
            // binary as raw bytes.
            if (isTextType(type) && !typePacks.front()->doubleByte()) {
                joinTexts(block, type, typePacks);
                continue;
            }
            auto& bytes = block.binary[type];
            for (CdTextPack const* pack : typePacks)
                bytes.insert(bytes.end(), pack->data().begin(), pack->data().end());
        }
        auto size = block.binary.find(cdtext::kSizeInfo);
        // Size information shorter than 36 bytes is ignored. Example: a 3-track disc whose last
        // title pack ends in zero padding gives empty texts for tracks 4 and 5, which the erase
        // below removes.
        if (size != block.binary.end() && size->second.size() >= block.sizeInfo.size()) {
            block.hasSizeInfo = true;
            std::copy_n(size->second.begin(), block.sizeInfo.size(), block.sizeInfo.begin());
            block.language = block.sizeInfo[28 + number];
            int lastTrack = block.sizeInfo[2];
            for (auto& [type, byTrack] : block.texts)
                std::erase_if(byTrack, [&](auto const& entry) { return entry.first > lastTrack; });
        }
        content.blocks.push_back(std::move(block));
    }
    return content;
}

}
