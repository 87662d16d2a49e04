#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zd::disc {

// One 18-byte CD-TEXT pack: type, track (or piece index), sequence number, block and character
// position, 12 data bytes and the CRC (Red Book / MMC CD-TEXT format).
struct CdTextPack {
    static constexpr int kSize = 18;
    static constexpr int kDataBytes = 12;
    static constexpr int kDataOffset = 4;

    std::array<std::uint8_t, kSize> bytes {};

    int type() const { return bytes[0]; }
    int track() const { return bytes[1]; }
    int sequence() const { return bytes[2]; }
    bool doubleByte() const { return (bytes[3] & 0x80) != 0; }
    int block() const { return (bytes[3] >> 4) & 0x07; }
    int characterPosition() const { return bytes[3] & 0x0F; }
    std::span<std::uint8_t const, kDataBytes> data() const { return std::span(bytes).subspan<kDataOffset, kDataBytes>(); }

    // CRC-16 (0x1021) of bytes 0-15, inverted, high byte first in bytes 16-17.
    void setCrc();
    bool crcValid() const;

    friend bool operator==(CdTextPack const&, CdTextPack const&) = default;
};

}
