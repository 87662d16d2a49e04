#pragma once

#include "emulator/recorder/Refusal.h"
#include "scsi/mmc/MmcCodes.h"
#include "scsi/transport/Cdb.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zd::emulator {

// The fields of mode page 5 the recorder acts on.
struct WriteParameters {
    scsi::mmc::WriteType type { scsi::mmc::WriteType::TrackAtOnce };
    bool testWrite { false };
    bool bufferUnderrunFree { false };
    int dataBlockType { scsi::mmc::blocktype::kMode1 };
    int sessionFormat { 0 };

    bool recordable() const { return type == scsi::mmc::WriteType::SessionAtOnce || type == scsi::mmc::WriteType::Raw; }
    // Sub-channel bytes after the 2352 audio bytes of a raw block: 16, 96, or 0 outside raw mode.
    int rawSubChannelBytes() const;
};

// Page 5 as a recorder has it after power-on: track at once, data mode 1 blocks, a pause of 150
// frames (page code and length bytes included, 52 bytes).
std::vector<std::uint8_t> defaultWriteParametersPage();

// The parameters a stored page 5 holds.
WriteParameters writeParametersOf(std::span<std::uint8_t const> page);

// A MODE SELECT(10) that sets page 5: the command block and the parameter list (8-byte header,
// optional block descriptor, the page). On success `page` holds the new page, as MODE SENSE
// reports it from then on. The recorder writes session at once and raw only; raw takes data
// block types 1, 2 and 3.
std::optional<Refusal> selectWriteParameters(scsi::Cdb const& cdb, std::span<std::uint8_t const> parameters, std::vector<std::uint8_t>& page);

}
