/*
 * Assembles unsigned integers from little-endian bytes, lowest byte first, whatever the host's
 * byte order.
 */
#pragma once

#include <cstdint>

namespace zd::audio {

// Little-endian fields of RIFF files.
inline std::uint16_t littleEndian16(unsigned char const* bytes)
{
    return std::uint16_t(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t littleEndian32(unsigned char const* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
}

}
