/*
 * Computes the CRC-16 a byte at a time with a table of 256 remainders, built at compile time by
 * shifting each byte through eight steps of the 0x1021 polynomial.
 */
#include "disc/subchannel/Crc16.h"

#include <array>

namespace zd::disc {

namespace {

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table {};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[byte] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto kTable = makeTable();

}

std::uint16_t crc16(std::span<std::uint8_t const> bytes)
{
    std::uint16_t crc = 0;
    for (std::uint8_t byte : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ byte) & 0xFF]);
    return crc;
}

}
