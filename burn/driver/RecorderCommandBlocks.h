#pragma once

#include "scsi/mmc/MmcCodes.h"
#include "scsi/transport/Cdb.h"

#include <cstdint>

namespace zd::burn {

// The command blocks only a recorder needs, laid out as MMC gives them (multi-byte fields
// big-endian; the numbers are in scsi/mmc/MmcCodes.h). The reading and tray commands come from
// scsi/transport/CommandBlocks.h.

// The part of the disc information the drivers read.
inline constexpr int kDiscInformationLength = 34;
// The part of the track information asked for; its contents are not used.
inline constexpr int kTrackInformationLength = 16;
// The length of mode page 5 the drivers read.
inline constexpr int kWriteParametersLength = 56;

// MODE SELECT(10) with PF set for a parameter list of `parameterLength` bytes.
scsi::Cdb modeSelect10Cdb(int parameterLength);
scsi::Cdb synchronizeCacheCdb();
scsi::Cdb readDiscInformationCdb();
// SET CD SPEED: the highest read speed, and `writeSpeedKbps` (0xFFFF asks for the maximum).
scsi::Cdb setCdSpeedCdb(std::uint16_t writeSpeedKbps);
// SEND OPC INFORMATION with DoOPC: the recorder calibrates its laser power on the disc.
scsi::Cdb sendOpcCdb();
// READ TRACK INFORMATION of the incomplete track (logical track number 0xFF).
scsi::Cdb readTrackInformationCdb();
// SEND CUE SHEET of `length` bytes (24-bit field).
scsi::Cdb sendCueSheetCdb(int length);
// WRITE(10) of `sectors` sectors at `lba`; negative addresses (lead-in, pre-gap) go as their
// 32-bit two's complement.
scsi::Cdb write10Cdb(int lba, int sectors);

}
