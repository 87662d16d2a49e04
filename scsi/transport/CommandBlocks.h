#pragma once

#include "scsi/mmc/MmcCodes.h"
#include "scsi/transport/Cdb.h"

#include <cstdint>
#include <string>

namespace zd::scsi {

// The command blocks the transport and the reader operations send, built byte by byte as the
// SCSI primary commands and MMC lay them out (their numbers are in scsi/mmc/MmcCodes.h). Pure
// functions, so tests can compare every byte.

// The INQUIRY allocation length the transport asks for.
inline constexpr int kInquiryLength = 100;
// READ TOC reply: 4 header bytes and room for 100 descriptors of 8 bytes.
inline constexpr int kTocBufferLength = 804;
// Mode page 2A (CD capabilities): the part read for the writer flag.
inline constexpr int kCapabilitiesPageLength = 32;
// MODE SENSE(10) asks for the wanted page length plus room for the header and a block
// descriptor of any size a drive may put before it.
inline constexpr int kModeSenseSlack = 108;

enum class TocAddressing { Lba, Msf };

Cdb testUnitReadyCdb();
Cdb inquiryCdb(int allocationLength = scsi::kInquiryLength);
// START STOP UNIT: LoEj set and Start clear opens the tray; LoEj and Start set close it; neither
// stops the disc (and ends audio play).
Cdb ejectCdb();
Cdb loadCdb();
Cdb stopCdb();
// PLAY AUDIO(12) of the sectors from `startLba` up to (not including) `endLba`.
Cdb playAudioCdb(std::int32_t startLba, std::int32_t endLba);
// READ TOC format 0 from the first track, 804 bytes.
Cdb readTocCdb(TocAddressing addressing);
// MODE SENSE(10) of one page, asking for the page length plus the slack above.
Cdb modeSense10Cdb(std::uint8_t page, int wantedLength);

// The audio read command of a reader type (the setting CDRomType, 0-11). A type outside 0-11 is
// read as 0, the generic READ CD.
struct AudioReadCommand {
    std::uint8_t opcode;
    int cdbLength;
};
AudioReadCommand audioReadCommand(int readerType);
// The block that reads `sectorCount` audio sectors from `startLba` on a reader of that type; the
// logical unit goes into the top three bits of byte 1.
Cdb readAudioCdb(int readerType, int lun, std::int32_t startLba, int sectorCount);

// The name of a reader type as the reader options list it; type 0's name is the translatable
// GenericVendor.
inline constexpr int kReaderTypeCount = 12;
std::string readerTypeName(int readerType);

}
