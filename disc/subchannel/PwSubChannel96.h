#pragma once

#include "disc/subchannel/SubChannel.h"

namespace zd::disc {

// 96 bytes, byte n = sub-channel symbol n: bit 7 P, bit 6 Q, bits 0-5 R-W. Q byte k lies in bit 6
// of bytes 8k to 8k+7, most significant bit first. The CRC is stored inverted, as on the disc.
class PwSubChannel96 final : public SubChannel {
public:
    static constexpr int kLength = 96;

    PwSubChannel96() = default;
    explicit PwSubChannel96(std::span<std::uint8_t const, kLength> raw);

    std::unique_ptr<SubChannel> clone() const override { return std::make_unique<PwSubChannel96>(*this); }
    SubChannelFormat format() const override { return SubChannelFormat::Pw96; }
    int dataLength() const override { return kLength; }
    std::uint8_t const* data() const override { return m_bytes.data(); }
    // Sets or clears bit 7 of all 96 bytes.
    void setP(bool on) override;
    bool p() const override { return (m_bytes[0] & 0x80) != 0; }

    // ORs 96 six-bit symbols into bits 0-5 of the bytes (CD-TEXT in the lead-in).
    void addRwSymbols(std::span<std::uint8_t const, kLength> symbols);

protected:
    std::uint8_t qByte(int k) const override { return m_q[k]; }
    void setQByte(int k, std::uint8_t value) override;
    bool crcInverted() const override { return true; }

private:
    std::array<std::uint8_t, kLength> m_bytes {};
    // The Q bytes as they are spread over bit 6, kept to read them back without gathering bits.
    std::array<std::uint8_t, kQBytes> m_q {};
};

}
