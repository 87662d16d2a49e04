/*
 * Decodes Q data from raw 16- or 96-byte blocks on their own. gatherQ yields the 12 Q bytes for
 * either layout. decodeQ checks the CRC in that layout's convention and splits the fields by ADR.
 * redBookQ returns the bytes with the CRC inverted, the form the disc carries.
 */
#include "disc/subchannel/QDecoder.h"

#include "disc/subchannel/Bcd.h"
#include "disc/subchannel/Crc16.h"

namespace zd::disc {

namespace {

constexpr std::size_t kPqLength = 16;
constexpr std::size_t kPwLength = 96;

std::array<std::uint8_t, 12> gatherQ(std::span<std::uint8_t const> subChannel)
{
    std::array<std::uint8_t, 12> q {};
    if (subChannel.size() == kPqLength) {
        for (std::size_t k = 0; k < q.size(); ++k)
            q[k] = subChannel[k];
        return q;
    }
    // Bit 6 of byte n becomes bit 7 - n%8 of Q byte n/8. q starts zeroed, so only set bits need
    // ORing in.
    for (std::size_t bit = 0; bit < kPwLength; ++bit)
        if (subChannel[bit] & 0x40)
            q[bit / 8] |= static_cast<std::uint8_t>(0x80 >> (bit % 8));
    return q;
}

Msf timeAt(std::array<std::uint8_t, 12> const& q, int first)
{
    return { bcd::decode(q[first]), bcd::decode(q[first + 1]), bcd::decode(q[first + 2]) };
}

// The value of `width` bits starting `offset` bits after the start of Q byte 1.
int bitsAfterAdr(std::array<std::uint8_t, 12> const& q, int offset, int width)
{
    int value = 0;
    for (int n = 0; n < width; ++n) {
        // Offset 0 is the top bit of Q byte 1: offset 4 with width 4 reads the low nibble of byte
        // 1.
        int bit = 8 + offset + n;
        value = (value << 1) | ((q[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return value;
}

}

std::optional<DecodedQ> decodeQ(std::span<std::uint8_t const> subChannel)
{
    if (subChannel.size() != kPqLength && subChannel.size() != kPwLength)
        return std::nullopt;
    DecodedQ d;
    d.q = gatherQ(subChannel);
    std::uint16_t crc = crc16(std::span(d.q).first(10));
    // Only 96-byte blocks compare against the inverted CRC.
    bool inverted = subChannel.size() == kPwLength;
    if (inverted)
        crc = static_cast<std::uint16_t>(~crc);
    d.crcValid = d.q[10] == (crc >> 8) && d.q[11] == (crc & 0xFF);
    if (subChannel.size() == kPqLength) {
        d.p = (subChannel[15] & 0x80) != 0;
    } else {
        d.p = (subChannel[0] & 0x80) != 0;
        // pUniform turns false at the first symbol whose bit 7 differs from symbol 0's, and it
        // stays false.
        for (std::uint8_t symbol : subChannel)
            d.pUniform = d.pUniform && ((symbol & 0x80) != 0) == d.p;
    }
    d.control = d.q[0] & 0xF0;
    d.adr = d.q[0] & 0x0F;
    switch (d.adr) {
    case 1:
        d.track = bcd::decode(d.q[1]);
        d.index = bcd::decode(d.q[2]);
        d.relative = timeAt(d.q, 3);
        d.absolute = timeAt(d.q, 7);
        break;
    case 2:
        // Thirteen 4-bit digits right after the ADR.
        for (int n = 0; n < 13; ++n)
            d.catalogNumber.push_back(static_cast<char>('0' + bitsAfterAdr(d.q, 4 * n, 4)));
        d.absoluteFrame = bcd::decode(d.q[9]);
        break;
    case 3:
        // Five 6-bit characters, two zero bits, then seven 4-bit digits.
        for (int n = 0; n < 5; ++n)
            d.isrc.push_back(static_cast<char>(0x30 + bitsAfterAdr(d.q, 6 * n, 6)));
        // The digits start 32 bits after the ADR, past 30 bits of characters and two zero bits.
        // The characters above are 0x30 plus their code, so code 0x11 gives 'A'.
        for (int n = 0; n < 7; ++n)
            d.isrc.push_back(static_cast<char>('0' + bitsAfterAdr(d.q, 32 + 4 * n, 4)));
        d.absoluteFrame = bcd::decode(d.q[9]);
        break;
    default:
        break;
    }
    return d;
}

std::array<std::uint8_t, 12> redBookQ(std::span<std::uint8_t const> subChannel)
{
    if (subChannel.size() != kPqLength && subChannel.size() != kPwLength)
        return {};
    std::array<std::uint8_t, 12> q = gatherQ(subChannel);
    if (subChannel.size() == kPqLength) {
        // Inverting bytes 10 and 11 gives the form that 96-byte blocks already hold.
        q[10] = static_cast<std::uint8_t>(~q[10]);
        q[11] = static_cast<std::uint8_t>(~q[11]);
    }
    return q;
}

}
