#pragma once

// Writes MPEG-1 Layer I frames bit by bit as ISO/IEC 11172-3 2.4.1 lays them out (header, bit
// allocation, scale factors, twelve samples per allocated subband), so that a test can put exactly
// the signal it needs into chosen subbands.

#include <cstdint>
#include <vector>

namespace zd::test {

class BitWriter {
public:
    void put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_bit == 0)
                m_bytes.push_back(0);
            if ((value >> i) & 1)
                m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | (0x80 >> m_bit));
            m_bit = (m_bit + 1) & 7;
        }
    }

    std::vector<std::uint8_t> take(std::size_t length)
    {
        m_bytes.resize(length, 0);
        return m_bytes;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    int m_bit { 0 };
};

// One single-channel Layer I frame at 448 kbit/s: every subband in `subbands` gets `bits` bits
// per sample (2..15), scale factor index `scalefactor` (0 is the largest, 2.0) and the same code
// in all twelve slots. Code 2^bits - 1 is the largest positive value, 0 the largest negative one.
struct Layer1Frame {
    int sampleRateIndex { 1 }; // 0 = 44.1 kHz, 1 = 48 kHz, 2 = 32 kHz
    bool padding { false };
    std::vector<int> subbands;
    int bits { 15 };
    int scalefactor { 0 };
    std::uint32_t code { 0 };

    // Frame length: 4 x trunc(12000 x 448 / rate) bytes, plus the 4-byte slot when padded.
    int length() const
    {
        static constexpr int kRates[3] = { 44100, 48000, 32000 };
        return 4 * (12000 * 448 / kRates[sampleRateIndex]) + (padding ? 4 : 0);
    }

    std::vector<std::uint8_t> build() const
    {
        BitWriter w;
        w.put(0xFFF, 12);                  // sync
        w.put(1, 1);                       // MPEG-1
        w.put(3, 2);                       // Layer I
        w.put(1, 1);                       // no CRC
        w.put(14, 4);                      // 448 kbit/s
        w.put(static_cast<std::uint32_t>(sampleRateIndex), 2);
        w.put(padding ? 1 : 0, 1);
        w.put(0, 1);                       // private
        w.put(3, 2);                       // single channel
        w.put(0, 2);                       // mode extension
        w.put(0, 4);                       // copyright, original, emphasis
        auto allocated = [&](int sb) {
            for (int s : subbands)
                if (s == sb)
                    return true;
            return false;
        };
        for (int sb = 0; sb < 32; ++sb)
            w.put(allocated(sb) ? static_cast<std::uint32_t>(bits - 1) : 0, 4);
        for (int sb = 0; sb < 32; ++sb)
            if (allocated(sb))
                w.put(static_cast<std::uint32_t>(scalefactor), 6);
        for (int slot = 0; slot < 12; ++slot)
            for (int sb = 0; sb < 32; ++sb)
                if (allocated(sb))
                    w.put(code, bits);
        return w.take(static_cast<std::size_t>(length()));
    }
};

}
