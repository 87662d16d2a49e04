#pragma once

#include <cstdint>
#include <span>

namespace zd::disc {

// CRC-16 with the CCITT polynomial x^16 + x^12 + x^5 + 1 (0x1021), initial value 0, no
// reflection, no final inversion: the check word of the Q sub-channel (Red Book) and of CD-TEXT
// packs, which store it inverted.
std::uint16_t crc16(std::span<std::uint8_t const> bytes);

}
