/*
 * Computes the pack CRC as crc16 over bytes 0-15 with all bits inverted; setCrc stores it high
 * byte first in bytes 16-17, and crcValid recomputes it and compares both stored bytes.
 */
#include "disc/cdtext/CdTextPack.h"

#include "disc/subchannel/Crc16.h"

namespace zd::disc {

namespace {

std::uint16_t packCrc(CdTextPack const& pack)
{
    return static_cast<std::uint16_t>(~crc16(std::span(pack.bytes).first<16>()));
}

}

void CdTextPack::setCrc()
{
    std::uint16_t crc = packCrc(*this);
    bytes[16] = static_cast<std::uint8_t>(crc >> 8);
    bytes[17] = static_cast<std::uint8_t>(crc & 0xFF);
}

bool CdTextPack::crcValid() const
{
    std::uint16_t crc = packCrc(*this);
    return bytes[16] == (crc >> 8) && bytes[17] == (crc & 0xFF);
}

}
