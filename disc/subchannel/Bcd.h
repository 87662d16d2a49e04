#pragma once

#include <cstdint>

namespace zd::disc::bcd {

// 0-99 as two binary-coded decimal digits. Other values are stored as the byte they are, which
// is how the Q sub-channel writes the lead-out track 0xAA and the points 0xA0-0xA2.
constexpr std::uint8_t encode(int value)
{
    if (value >= 0 && value <= 99)
        return static_cast<std::uint8_t>(((value / 10) << 4) | (value % 10));
    return static_cast<std::uint8_t>(value & 0xFF);
}

constexpr bool isDecimal(std::uint8_t byte)
{
    return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

// The inverse of `encode`: two decimal digits give 0-99, any other byte is returned as it is.
constexpr int decode(std::uint8_t byte)
{
    return isDecimal(byte) ? (byte >> 4) * 10 + (byte & 0x0F) : byte;
}

}
