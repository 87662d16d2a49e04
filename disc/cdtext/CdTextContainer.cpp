/*
 * Keeps CD-TEXT items in a vector sorted by block, then pack type, with one item per pair, and a
 * language code per block. add and setLanguage check their ranges and drop anything outside them.
 */
#include "disc/cdtext/CdTextContainer.h"

#include <algorithm>
#include <utility>

namespace zd::disc {

namespace {

bool validBlock(int blockNumber)
{
    return blockNumber >= 0 && blockNumber < cdtext::kBlockCount;
}

bool sortsBefore(CdTextItem const& a, CdTextItem const& b)
{
    return a.blockNumber != b.blockNumber ? a.blockNumber < b.blockNumber : a.packType < b.packType;
}

}

bool CdTextContainer::add(CdTextItem item)
{
    if (!validBlock(item.blockNumber) || item.packType < cdtext::kFirstPackType || item.packType > cdtext::kLastPackType)
        return false;
    // lower_bound finds the first item not ordered before the new one, so an equal block and type
    // found there is replaced; otherwise inserting at that place keeps the order.
    auto place = std::lower_bound(m_items.begin(), m_items.end(), item, sortsBefore);
    if (place != m_items.end() && place->blockNumber == item.blockNumber && place->packType == item.packType)
        *place = std::move(item);
    else
        m_items.insert(place, std::move(item));
    return true;
}

// A linear search that returns nullptr when no item has this pack type and block.
CdTextItem const* CdTextContainer::find(int packType, int blockNumber) const
{
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](CdTextItem const& item) {
        return item.packType == packType && item.blockNumber == blockNumber;
    });
    return found == m_items.end() ? nullptr : &*found;
}

void CdTextContainer::setLanguage(int blockNumber, int languageCode)
{
    if (validBlock(blockNumber) && languageCode >= -1 && languageCode <= 0xFF)
        m_languages[blockNumber] = languageCode;
}

int CdTextContainer::language(int blockNumber) const
{
    // Out-of-range blocks read as -1, the same value as a block without a language.
    return validBlock(blockNumber) ? m_languages[blockNumber] : -1;
}

}
