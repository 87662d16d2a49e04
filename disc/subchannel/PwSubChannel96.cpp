/*
 * Holds a 96-byte P-W block with one symbol per byte, plus the 12 Q bytes that the constructor
 * gathers from bit 6 and that setQByte keeps in step.
 */
#include "disc/subchannel/PwSubChannel96.h"

namespace zd::disc {

PwSubChannel96::PwSubChannel96(std::span<std::uint8_t const, kLength> raw)
{
    for (int n = 0; n < kLength; ++n)
        m_bytes[n] = raw[n];
    for (int k = 0; k < kQBytes; ++k) {
        std::uint8_t value = 0;
        // Byte 8k goes to the top bit: if only byte 8k of the eight has bit 6 set, Q byte k is
        // 0x80.
        for (int bit = 0; bit < 8; ++bit)
            value = static_cast<std::uint8_t>((value << 1) | ((m_bytes[8 * k + bit] >> 6) & 1));
        m_q[k] = value;
    }
}

void PwSubChannel96::setP(bool on)
{
    for (std::uint8_t& symbol : m_bytes)
        symbol = static_cast<std::uint8_t>(on ? symbol | 0x80 : symbol & 0x7F);
}

void PwSubChannel96::setQByte(int k, std::uint8_t value)
{
    m_q[k] = value;
    std::uint8_t* symbols = &m_bytes[8 * k];
    for (int bit = 0; bit < 8; ++bit) {
        std::uint8_t q = static_cast<std::uint8_t>(((value >> (7 - bit)) & 1) << 6);
        symbols[bit] = static_cast<std::uint8_t>((symbols[bit] & ~0x40) | q);
    }
}

void PwSubChannel96::addRwSymbols(std::span<std::uint8_t const, kLength> symbols)
{
    // Bits 6-7 are untouched, and set R-W bits are never cleared.
    for (int n = 0; n < kLength; ++n)
        m_bytes[n] |= static_cast<std::uint8_t>(symbols[n] & 0x3F);
}

}
