#pragma once

#include "disc/CdLimits.h"
#include "disc/subchannel/PwSubChannel96.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zd::burn {

// The CD-TEXT of a session-at-once burn travels in the R-W sub-channel of the lead-in: one
// 96-byte block per lead-in sector, the encoder's blocks repeated from the first in a cycle for
// the whole lead-in. The recorder takes them with WRITE(10) at the lead-in addresses, which end
// where the first pre-gap (LBA -150) begins. This splits them into commands.
class CdTextLeadIn {
public:
    // Sectors per WRITE(10): at most 266 blocks of 96 bytes (25536 bytes).
    static constexpr int kSectorsPerWrite = 266;
    static constexpr int kBlockBytes = disc::PwSubChannel96::kLength;

    struct Write {
        int lba { 0 };
        int sectors { 0 };
        std::span<std::uint8_t const> data; // sectors x 96 bytes, valid until the next call
    };

    // `blocks` (not empty) must outlive this object.
    CdTextLeadIn(std::span<disc::PwSubChannel96 const> blocks, int leadInLength);

    bool done() const { return m_written >= m_leadInLength; }
    int firstLba() const { return -m_leadInLength - disc::kPregapFrames; }
    // The next command of at most kSectorsPerWrite sectors; only while not done().
    Write next();

private:
    std::span<disc::PwSubChannel96 const> m_blocks;
    int m_leadInLength { 0 };
    int m_written { 0 };
    std::vector<std::uint8_t> m_buffer;
};

}
