#pragma once

#include "disc/cdtext/CdTextItem.h"

#include <array>
#include <vector>

namespace zd::disc {

// The CD-TEXT items of the disc or of one track, sorted by block number and, within a block, by
// pack type. The disc's container also keeps the language code of each block (-1 = block not
// present).
class CdTextContainer {
public:
    CdTextContainer() { m_languages.fill(-1); }

    // Adds `item`, replacing an item of the same pack type and block. Returns false (and adds
    // nothing) when the pack type is not 0x80-0x8F or the block not 0-7.
    bool add(CdTextItem item);
    CdTextItem const* find(int packType, int blockNumber) const;
    std::vector<CdTextItem> const& items() const { return m_items; }
    bool empty() const { return m_items.empty(); }

    // Ignored for blocks outside 0-7 and codes outside -1..255 (the size information holds a byte).
    void setLanguage(int blockNumber, int languageCode);
    int language(int blockNumber) const;

private:
    std::vector<CdTextItem> m_items;
    std::array<int, cdtext::kBlockCount> m_languages {};
};

}
