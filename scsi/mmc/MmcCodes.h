#pragma once

#include <cstdint>

namespace zd::scsi::mmc {

// The numbers of the SCSI primary and multimedia commands this program sends and the emulated
// drive answers: operation codes, mode pages and the fields of the write parameters page. The
// recorder drivers, the transport and the emulated drive all read them from here, so a number
// is written once; each side keeps its own code for building or parsing the blocks.

// Operation codes.
inline constexpr std::uint8_t kTestUnitReady = 0x00;
inline constexpr std::uint8_t kInquiry = 0x12;
inline constexpr std::uint8_t kStartStopUnit = 0x1B;
inline constexpr std::uint8_t kPreventAllowRemoval = 0x1E;
inline constexpr std::uint8_t kRead10 = 0x28;
inline constexpr std::uint8_t kWrite10 = 0x2A;
inline constexpr std::uint8_t kSynchronizeCache = 0x35;
inline constexpr std::uint8_t kReadToc = 0x43;
inline constexpr std::uint8_t kPlayAudio10 = 0x45;
inline constexpr std::uint8_t kReadDiscInformation = 0x51;
inline constexpr std::uint8_t kReadTrackInformation = 0x52;
inline constexpr std::uint8_t kSendOpcInformation = 0x54;
inline constexpr std::uint8_t kModeSelect10 = 0x55;
inline constexpr std::uint8_t kModeSense10 = 0x5A;
inline constexpr std::uint8_t kSendCueSheet = 0x5D;
inline constexpr std::uint8_t kPlayAudio12 = 0xA5;
inline constexpr std::uint8_t kSetCdSpeed = 0xBB;
inline constexpr std::uint8_t kReadCd = 0xBE;
// The vendor audio reads of older drives.
inline constexpr std::uint8_t kReadCdDaNec = 0xD4;
inline constexpr std::uint8_t kReadCdDaVendor = 0xD8;

// MODE SELECT byte 1: PF, the pages follow the standard page format; SP, save the pages.
inline constexpr std::uint8_t kModeSelectPageFormat = 0x10;
inline constexpr std::uint8_t kModeSelectSavePages = 0x01;
// Byte 0 of a page as MODE SENSE reports it: PS (the page can be saved) and the page code.
inline constexpr std::uint8_t kPageSavable = 0x80;
inline constexpr std::uint8_t kPageCodeMask = 0x3F;

// READ TRACK INFORMATION: address type 1 names a logical track number, and track number 0xFF
// the incomplete (invisible) track of a disc being written.
inline constexpr std::uint8_t kTrackNumberAddress = 0x01;
inline constexpr std::uint32_t kInvisibleTrack = 0xFF;

// Mode page 2A, the CD capabilities: byte 3 bit 0 says the drive writes CD-R.
inline constexpr std::uint8_t kCapabilitiesPage = 0x2A;
inline constexpr std::uint8_t kWritesCdR = 0x01;

// Mode page 5, the write parameters, and the value of its page length byte.
inline constexpr std::uint8_t kWriteParametersPage = 0x05;
inline constexpr int kWriteParametersPageLength = 0x32;

// Write parameters byte 2: the write type (bits 0-3), Test Write and BUFE.
inline constexpr std::uint8_t kWriteTypeMask = 0x0F;
inline constexpr std::uint8_t kTestWrite = 0x10;
inline constexpr std::uint8_t kBufferUnderrunFree = 0x40;
enum class WriteType : std::uint8_t {
    Packet = 0,
    TrackAtOnce = 1,
    SessionAtOnce = 2,
    Raw = 3,
};

// Write parameters byte 4 (bits 0-3): the data block type. Raw writing sends 2352 audio bytes
// followed by 16 bytes of P-Q (1), or by 96 bytes of P-W, packed (2) or raw (3); session at
// once sends the audio alone (0).
inline constexpr std::uint8_t kDataBlockTypeMask = 0x0F;
namespace blocktype {
inline constexpr int kAudio = 0;
inline constexpr int kRawPq16 = 1;
inline constexpr int kRawPwPacked = 2;
inline constexpr int kRawPw96 = 3;
inline constexpr int kMode1 = 8;
}

// Write parameters byte 8: the session format; 0 is CD-DA or CD-ROM, 0x10 CD-I, 0x20 CD-ROM XA.
inline constexpr std::uint8_t kSessionFormatCdDa = 0x00;
inline constexpr std::uint8_t kSessionFormatCdI = 0x10;
inline constexpr std::uint8_t kSessionFormatCdRomXa = 0x20;

// NOT READY sense: "logical unit not ready" with the qualifiers of a recorder that is still busy
// with data it took earlier (operation in progress, long write in progress).
inline constexpr std::uint8_t kAscNotReady = 0x04;
inline constexpr std::uint8_t kAscqOperationInProgress = 0x07;
inline constexpr std::uint8_t kAscqLongWriteInProgress = 0x08;

}
