/*
 * Builds the MMC command descriptor blocks that only a recorder sends. Each function makes a 10-
 * or 12-byte Cdb, puts the operation code in byte 0, and writes its length, speed or address
 * fields big-endian with putBigEndian at the offsets MMC gives them. The functions keep no state.
 * The driver wraps each block in a ScsiRequest, with a data buffer where the command moves data.
 */
#include "burn/driver/RecorderCommandBlocks.h"

namespace zd::burn {

using namespace scsi::mmc;

scsi::Cdb modeSelect10Cdb(int parameterLength)
{
    scsi::Cdb cdb(10);
    cdb.bytes[0] = kModeSelect10;
    cdb.bytes[1] = kModeSelectPageFormat;
    // Bytes 7-8 hold the length of the parameter list that modeSelectParameters built.
    cdb.putBigEndian(7, static_cast<std::uint32_t>(parameterLength), 2);
    return cdb;
}

scsi::Cdb synchronizeCacheCdb()
{
    scsi::Cdb cdb(10);
    cdb.bytes[0] = kSynchronizeCache;
    return cdb;
}

scsi::Cdb readDiscInformationCdb()
{
    scsi::Cdb cdb(10);
    cdb.bytes[0] = kReadDiscInformation;
    // The allocation length in bytes 7-8 matches the 34-byte reply array the driver reads into.
    cdb.putBigEndian(7, kDiscInformationLength, 2);
    return cdb;
}

scsi::Cdb setCdSpeedCdb(std::uint16_t writeSpeedKbps)
{
    scsi::Cdb cdb(12);
    cdb.bytes[0] = kSetCdSpeed;
    // Bytes 2-3 hold the read speed and bytes 4-5 the write speed. For example, factor 4 gives 4 x
    // 177 = 708.
    cdb.putBigEndian(2, 0xFFFF, 2);
    cdb.putBigEndian(4, writeSpeedKbps, 2);
    return cdb;
}

scsi::Cdb sendOpcCdb()
{
    scsi::Cdb cdb(10);
    cdb.bytes[0] = kSendOpcInformation;
    cdb.bytes[1] = 0x01;
    return cdb;
}

scsi::Cdb readTrackInformationCdb()
{
    scsi::Cdb cdb(10);
    cdb.bytes[0] = kReadTrackInformation;
    cdb.bytes[1] = kTrackNumberAddress;
    // Bytes 2-5 hold the track number, because byte 1 selects addressing by track number.
    cdb.putBigEndian(2, kInvisibleTrack, 4);
    cdb.putBigEndian(7, kTrackInformationLength, 2);
    return cdb;
}

scsi::Cdb sendCueSheetCdb(int length)
{
    scsi::Cdb cdb(10);
    cdb.bytes[0] = kSendCueSheet;
    cdb.putBigEndian(6, static_cast<std::uint32_t>(length), 3);
    return cdb;
}

scsi::Cdb write10Cdb(int lba, int sectors)
{
    scsi::Cdb cdb(10);
    cdb.bytes[0] = kWrite10;
    // A negative lba keeps its bit pattern through the cast. For example, -150 goes out as FF FF
    // FF 6A in bytes 2-5.
    cdb.putBigEndian(2, static_cast<std::uint32_t>(lba), 4);
    cdb.putBigEndian(7, static_cast<std::uint32_t>(sectors), 2);
    return cdb;
}

}
