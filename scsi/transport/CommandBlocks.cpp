/*
 * Builds each command block byte by byte. Every function returns a Cdb whose length is the block's
 * size, with unset bytes left at zero. The audio read takes its opcode and size from
 * audioReadCommand and places the sector count where that command expects it.
 */
#include "scsi/transport/CommandBlocks.h"

#include "core/strings/Language.h"

namespace zd::scsi {

using namespace mmc;

// TEST UNIT READY is six zero bytes, since its opcode is 0.
Cdb testUnitReadyCdb() { return Cdb(6); }

Cdb inquiryCdb(int allocationLength)
{
    Cdb cdb(6);
    cdb.bytes[0] = kInquiry;
    // The allocation length is one byte, so a value above 255 keeps only its low byte.
    cdb.bytes[4] = static_cast<std::uint8_t>(allocationLength & 0xFF);
    return cdb;
}

namespace {

Cdb startStopCdb(std::uint8_t loadEjectStart)
{
    Cdb cdb(6);
    cdb.bytes[0] = kStartStopUnit;
    cdb.bytes[4] = loadEjectStart;
    return cdb;
}

}

// In byte 4, 0x02 is LoEj and 0x01 is Start.
Cdb ejectCdb() { return startStopCdb(0x02); }
Cdb loadCdb() { return startStopCdb(0x03); }
Cdb stopCdb() { return startStopCdb(0x00); }

Cdb playAudioCdb(std::int32_t startLba, std::int32_t endLba)
{
    Cdb cdb(12);
    cdb.bytes[0] = kPlayAudio12;
    cdb.putBigEndian(2, static_cast<std::uint32_t>(startLba), 4);
    // Bytes 6-9 hold the number of sectors, not the end. For example, 1000 to 1500 sends 500.
    cdb.putBigEndian(6, static_cast<std::uint32_t>(endLba - startLba), 4);
    return cdb;
}

Cdb readTocCdb(TocAddressing addressing)
{
    Cdb cdb(10);
    cdb.bytes[0] = kReadToc;
    // Byte 1 bit 1 is the MSF flag.
    cdb.bytes[1] = addressing == TocAddressing::Msf ? 0x02 : 0x00;
    cdb.putBigEndian(7, kTocBufferLength, 2);
    return cdb;
}

Cdb modeSense10Cdb(std::uint8_t page, int wantedLength)
{
    Cdb cdb(10);
    cdb.bytes[0] = kModeSense10;
    // Only the low six bits carry the page code. The page control bits stay 0, which asks for
    // current values.
    cdb.bytes[2] = page & kPageCodeMask;
    cdb.putBigEndian(7, static_cast<std::uint32_t>(wantedLength + kModeSenseSlack), 2);
    return cdb;
}

AudioReadCommand audioReadCommand(int readerType)
{
    switch (readerType) {
    // Type 0 and any type not listed fall to the default, READ CD.
    case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 11:
        return { kRead10, 10 };
    case 3:
        return { kReadCdDaNec, 10 };
    case 9: case 10:
        return { kReadCdDaVendor, 12 };
    default:
        return { kReadCd, 12 };
    }
}

Cdb readAudioCdb(int readerType, int lun, std::int32_t startLba, int sectorCount)
{
    auto command = audioReadCommand(readerType);
    Cdb cdb(command.cdbLength);
    cdb.bytes[0] = command.opcode;
    // The logical unit goes into bits 5-7 of byte 1; for example, lun 1 gives 0x20.
    cdb.bytes[1] = static_cast<std::uint8_t>((lun & 0x07) << 5);
    // Sector numbers of a CD fit in 24 bits: byte 2 stays 0.
    cdb.putBigEndian(3, static_cast<std::uint32_t>(startLba) & 0xFFFFFF, 3);
    // The count is cut to 16 bits. It goes in bytes 7-8 for READ CD and the 10-byte reads, and in
    // bytes 8-9 for 0xD8. For example, 27 sectors gives 00 1B at those bytes.
    auto count = static_cast<std::uint32_t>(sectorCount) & 0xFFFF;
    switch (command.opcode) {
    case kReadCd:
        cdb.putBigEndian(7, count, 2);
        cdb.bytes[9] = 0x10; // user data only: 2352 bytes of audio, no headers, no sub-channel
        break;
    case kReadCdDaVendor:
        cdb.putBigEndian(8, count, 2); // byte 10 = 0: audio only, no sub-channel
        break;
    default:
        cdb.putBigEndian(7, count, 2);
        break;
    }
    return cdb;
}

std::string readerTypeName(int readerType)
{
    static char const* const names[kReaderTypeCount] = { nullptr, "Toshiba", "IBM", "NEC", "DEC", "Kodak",
        "Ricoh", "HP", "Philips", "Plextor", "SONY", "YAMAHA" };
    // Type 0 and out-of-range types get the translatable name, so the empty first slot is never
    // returned.
    if (readerType <= 0 || readerType >= kReaderTypeCount)
        return core::langString(core::StringId::GenericVendor);
    return names[readerType];
}

}
