/*
 * Keeps one sector's P flag and Q data in the 16-byte P-Q layout. Q byte k is byte k, so the base
 * class's field accessors reach the bytes with no bit moving.
 */
#pragma once

#include "disc/subchannel/SubChannel.h"

namespace zd::disc {

// 16 bytes: Q bytes 0-11, three zero bytes, and byte 15 = 0x80 when P is set. The CRC is stored
// as computed.
class PqSubChannel16 final : public SubChannel {
public:
    static constexpr int kLength = 16;

    PqSubChannel16() = default;
    explicit PqSubChannel16(std::span<std::uint8_t const, kLength> raw);

    std::unique_ptr<SubChannel> clone() const override { return std::make_unique<PqSubChannel16>(*this); }
    SubChannelFormat format() const override { return SubChannelFormat::Pq16; }
    int dataLength() const override { return kLength; }
    std::uint8_t const* data() const override { return m_bytes.data(); }
    // Only byte 15 carries P. Writing the whole byte also clears its low seven bits.
    void setP(bool on) override { m_bytes[15] = on ? 0x80 : 0x00; }
    bool p() const override { return (m_bytes[15] & 0x80) != 0; }

protected:
    std::uint8_t qByte(int k) const override { return m_bytes[k]; }
    void setQByte(int k, std::uint8_t value) override { m_bytes[k] = value; }
    // checkCrc and computeCrc use the CRC bytes as computed here, with no inversion.
    bool crcInverted() const override { return false; }

private:
    std::array<std::uint8_t, kLength> m_bytes {};
};

}
