#include "scsi/transport/CommandBlocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zd;

namespace {

std::vector<int> bytesOf(scsi::Cdb const& cdb)
{
    auto view = cdb.view();
    return { view.begin(), view.end() };
}

struct BlockCase {
    char const* what;
    scsi::Cdb cdb;
    std::vector<int> expected;
};

}

// Every block the transport and the reader operations send, byte for byte as MMC lays them out.
TEST(CommandBlocks, EveryOperationByteForByte)
{
    BlockCase const cases[] = {
        { "READ CD, generic reader, 10 sectors at 1000", scsi::readAudioCdb(0, 0, 1000, 10),
            { 0xBE, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x0A, 0x10, 0, 0 } },
        { "0xD8 on a SONY reader", scsi::readAudioCdb(10, 0, 1000, 10),
            { 0xD8, 0, 0, 0, 0x03, 0xE8, 0, 0, 0, 0x0A, 0, 0 } },
        { "0xD8 on a Plextor reader", scsi::readAudioCdb(9, 0, 1000, 10),
            { 0xD8, 0, 0, 0, 0x03, 0xE8, 0, 0, 0, 0x0A, 0, 0 } },
        { "READ(10) on a Kodak reader", scsi::readAudioCdb(5, 0, 1000, 10),
            { 0x28, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x0A, 0 } },
        { "0xD4 on a NEC reader", scsi::readAudioCdb(3, 0, 1000, 10),
            { 0xD4, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x0A, 0 } },
        { "logical unit 1 in byte 1, a sector past 16 bits", scsi::readAudioCdb(0, 1, 0x012345, 300),
            { 0xBE, 0x20, 0, 0x01, 0x23, 0x45, 0, 0x01, 0x2C, 0x10, 0, 0 } },
        { "a reader type outside 0-11 reads as generic", scsi::readAudioCdb(12, 0, 1000, 10),
            { 0xBE, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x0A, 0x10, 0, 0 } },
        { "READ TOC in MSF form", scsi::readTocCdb(scsi::TocAddressing::Msf), { 0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0 } },
        { "READ TOC in LBA form", scsi::readTocCdb(scsi::TocAddressing::Lba), { 0x43, 0x00, 0, 0, 0, 0, 0, 0x03, 0x24, 0 } },
        { "PLAY AUDIO(12) of sectors 0 to 4500", scsi::playAudioCdb(0, 4500), { 0xA5, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x94, 0, 0 } },
        { "eject", scsi::ejectCdb(), { 0x1B, 0, 0, 0, 0x02, 0 } },
        { "stop", scsi::stopCdb(), { 0x1B, 0, 0, 0, 0x00, 0 } },
        { "load", scsi::loadCdb(), { 0x1B, 0, 0, 0, 0x03, 0 } },
        { "INQUIRY of 100 bytes", scsi::inquiryCdb(), { 0x12, 0, 0, 0, 100, 0 } },
        { "TEST UNIT READY", scsi::testUnitReadyCdb(), { 0, 0, 0, 0, 0, 0 } },
        { "MODE SENSE(10) of page 2A, 32 + 108 bytes", scsi::modeSense10Cdb(0x2A, 32), { 0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 140, 0 } },
        { "MODE SENSE(10) keeps the page code to six bits", scsi::modeSense10Cdb(0xC5, 56), { 0x5A, 0, 0x05, 0, 0, 0, 0, 0, 164, 0 } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(bytesOf(c.cdb), c.expected) << c.what;
}

TEST(CommandBlocks, ReaderTypesChooseTheirReadCommand)
{
    std::vector<int> const opcodes = { 0xBE, 0x28, 0x28, 0xD4, 0x28, 0x28, 0x28, 0x28, 0x28, 0xD8, 0xD8, 0x28 };
    for (int type = 0; type < scsi::kReaderTypeCount; ++type)
        EXPECT_EQ(scsi::audioReadCommand(type).opcode, opcodes[static_cast<std::size_t>(type)]) << "type " << type;
    EXPECT_EQ(scsi::readerTypeName(0), "Generic");
    EXPECT_EQ(scsi::readerTypeName(10), "SONY");
}
