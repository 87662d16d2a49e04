#pragma once

#include <cstddef>
#include <cstdint>

namespace zd::test {

// CRC-16, polynomial 0x1021, initial value 0, computed bit by bit: a second implementation that
// the table-driven one of the product is checked against ("123456789" gives 0x31C3).
inline std::uint16_t referenceCrc16(std::uint8_t const* bytes, std::size_t length)
{
    unsigned crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            bool feedback = ((crc >> 15) & 1) != (((bytes[i] >> bit) & 1) != 0);
            crc = (crc << 1) & 0xFFFF;
            if (feedback)
                crc ^= 0x1021;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

}
