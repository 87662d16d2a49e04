#pragma once

#include "disc/Msf.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zd::disc {

// The fields of one sector's Q data, read from raw sub-channel bytes on their own, without the
// sub-channel classes that wrote them: for a recorder emulation that receives raw blocks and
// for checking every encoded sector.
struct DecodedQ {
    std::array<std::uint8_t, 12> q {}; // Q bytes 0-11 as stored
    bool crcValid { false };            // CRC as the format stores it (as computed / inverted)
    bool p { false };                   // P flag (96 bytes: symbol 0)
    bool pUniform { true };             // 96 bytes: every symbol carries the same P bit
    int control { 0 };                  // bits 4-7 of Q byte 0, in place
    int adr { 0 };

    // ADR 1. In the lead-in (track 0) `index` is the point and `absolute` its time.
    int track { 0 };
    int index { 0 };
    Msf relative;
    Msf absolute;

    // ADR 2 and 3.
    std::string catalogNumber; // 13 digits
    std::string isrc;          // 12 characters
    int absoluteFrame { 0 };
};

// Reads 16 bytes (P-Q) or 96 bytes (P-W, one symbol per byte); nothing for other lengths. BCD
// fields that are not decimal are returned as their raw byte values (0xAA, 0xA0...).
std::optional<DecodedQ> decodeQ(std::span<std::uint8_t const> subChannel);

// The 12 Q bytes as the disc carries them (Red Book): the CRC inverted. 16-byte blocks store it
// as computed, so it is inverted here; 96-byte blocks already hold it inverted. All zero for
// other lengths.
std::array<std::uint8_t, 12> redBookQ(std::span<std::uint8_t const> subChannel);

}
