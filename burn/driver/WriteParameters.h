#pragma once

#include "scsi/mmc/MmcCodes.h"
#include "scsi/transport/ModePage.h"

#include <cstdint>
#include <vector>

namespace zd::burn {

// How the recorder is told to write: the fields of mode page 5 (write parameters, MMC) that the
// drivers set. The rest of the page stays as the recorder reported it. The drivers write session
// at once or raw.
struct WriteParameterChoice {
    scsi::mmc::WriteType type { scsi::mmc::WriteType::SessionAtOnce };
    bool testWrite { false };  // simulate: the laser stays off
    bool bufferUnderrunFree { false };
    // Raw mode only: 1 (2352 + 16 bytes P-Q), 2 (2352 + 96 packed P-W) or 3 (2352 + 96 raw P-W).
    int dataBlockType { 0 };
};

// Changes `page` (page 5 as read, at least 9 bytes) for `choice`: PS cleared; write type 2 or 3
// with Test Write and BUFE; session at once clears the multi-session field (byte 3, bits 6-7)
// and keeps the rest of byte 3, raw clears byte 3; data block type 0 (2352 bytes of audio) or
// the raw type; session format 0 (CD-DA).
void applyWriteParameters(std::vector<std::uint8_t>& page, WriteParameterChoice const& choice);

// The MODE SELECT(10) parameter list that writes `page` back: the header as read with the mode
// data length, the reserved bytes 4-5 and the block descriptor length cleared, then the page
// (page length byte + 2 bytes; a page shorter than that is padded with zeros).
std::vector<std::uint8_t> modeSelectParameters(scsi::ModePage const& page);

}
