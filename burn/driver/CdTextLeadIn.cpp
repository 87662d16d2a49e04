#include "burn/driver/CdTextLeadIn.h"

#include <algorithm>
#include <cstring>

namespace zd::burn {

CdTextLeadIn::CdTextLeadIn(std::span<disc::PwSubChannel96 const> blocks, int leadInLength)
    : m_blocks(blocks)
    , m_leadInLength(std::max(0, leadInLength))
    , m_buffer(static_cast<std::size_t>(kSectorsPerWrite) * kBlockBytes)
{
}

CdTextLeadIn::Write CdTextLeadIn::next()
{
    int sectors = std::min(kSectorsPerWrite, m_leadInLength - m_written);
    for (int i = 0; i < sectors; ++i) {
        // Sector n of the lead-in carries block n mod count, so the cycle starts again at the
        // first block right after the last one, across command boundaries too.
        auto const& block = m_blocks[static_cast<std::size_t>(m_written + i) % m_blocks.size()];
        std::memcpy(m_buffer.data() + static_cast<std::size_t>(i) * kBlockBytes, block.data(), kBlockBytes);
    }
    Write write { firstLba() + m_written, sectors, std::span<std::uint8_t const>(m_buffer).first(static_cast<std::size_t>(sectors) * kBlockBytes) };
    m_written += sectors;
    return write;
}

}
