#include "audio/decoder/Huffman.h"
#include "audio/decoder/Layer3.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zd::audio::mp3 {

namespace {

// The main data are read through a 64-bit window without bounds checks: the buffer ends with
// kBufferPadding zero bytes, and decoding stops within one pair (at most 47 bits) after the
// granule's last bit, which itself lies inside the buffer.
class BitWindow {
public:
    BitWindow(std::uint8_t const* data, std::size_t position)
        : m_data(data)
        , m_position(position)
    {
    }

    // At least 57 valid bits from the current position, most significant first.
    std::uint64_t peek() const
    {
        std::uint64_t word;
        std::memcpy(&word, m_data + (m_position >> 3), sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word << (m_position & 7);
    }

    void skip(int bits) { m_position += static_cast<std::size_t>(bits); }
    std::size_t position() const { return m_position; }

private:
    std::uint8_t const* m_data;
    std::size_t m_position;
};

// One value of a pair: its linbits escape and its sign, taken from the top of `window`.
inline int finishValue(std::uint64_t& window, int& used, int value, int linbits)
{
    if (value == 0)
        return 0;
    if (value == 15 && linbits) {
        value += static_cast<int>(window >> (64 - linbits));
        window <<= linbits;
        used += linbits;
    }
    bool const negative = (window >> 63) != 0;
    window <<= 1;
    ++used;
    return negative ? -value : value;
}

// Walks the gain segments along the lines.
class GainCursor {
public:
    explicit GainCursor(LineGains const& gains)
        : m_gains(gains)
    {
    }

    float at(int line)
    {
        while (line >= m_gains.end[m_segment])
            ++m_segment;
        return m_gains.gain[m_segment];
    }

private:
    LineGains const& m_gains;
    int m_segment { 0 };
};

inline float scaled(float const* power43, int value, float gain)
{
    float const x = power43[value < 0 ? -value : value] * gain;
    return value < 0 ? -x : x;
}

}

int decodeSpectrum(std::uint8_t const* data, std::size_t bit, std::size_t endBit, GranuleInfo const& gi, LineGains const& gains, float* xr)
{
    HuffmanDecoders const& huffman = huffmanDecoders();
    float const* power43 = power43Table();
    BitWindow bits(data, bit);
    GainCursor gain(gains);
    int const bigEnd = std::min(gi.bigValues * 2, 576);
    int const regionEnds[3] = { std::min(gi.region1Start, bigEnd), std::min(gi.region2Start, bigEnd), bigEnd };
    int line = 0;
    for (int region = 0; region < 3; ++region) {
        int const end = regionEnds[region];
        int const table = gi.tableSelect[region];
        HuffmanDecoder const& decoder = huffman.bigValues[table];
        if (decoder.empty()) {
            // Table 0 codes nothing: the region is zero (tables 4 and 14 do not exist).
            for (; line < end; ++line)
                xr[line] = 0.0f;
            continue;
        }
        int const linbits = huffman.linbits[table];
        for (; line < end; line += 2) {
            // One pair takes at most 19 + 2 x (13 + 1) bits: one window holds it.
            std::uint64_t window = bits.peek();
            int used = 0;
            int const symbol = decoder.decode(window, used);
            int const x = finishValue(window, used, symbol >> 4, linbits);
            int const y = finishValue(window, used, symbol & 15, linbits);
            bits.skip(used);
            if (bits.position() > endBit) {
                // The pair overran the granule's bits: it and everything after it are zero.
                std::fill(xr + line, xr + 576, 0.0f);
                return line;
            }
            float const g = gain.at(line);
            xr[line] = scaled(power43, x, g);
            xr[line + 1] = scaled(power43, y, g);
        }
    }
    line = bigEnd;

    // Count1 region: quadruples of values -1, 0 or 1 until the granule's bits end. A quadruple
    // that runs past the end was never meant (the encoder's padding) and is dropped.
    HuffmanDecoder const& quad = huffman.quad[gi.count1Table];
    while (line + 4 <= 576 && bits.position() < endBit) {
        std::uint64_t window = bits.peek();
        int used = 0;
        int const symbol = quad.decode(window, used);
        float values[4];
        for (int i = 0; i < 4; ++i) {
            float value = 0.0f;
            if (symbol & (8 >> i)) {
                value = (window >> 63) ? -1.0f : 1.0f;
                window <<= 1;
                ++used;
            }
            values[i] = value;
        }
        bits.skip(used);
        if (bits.position() > endBit)
            break;
        for (int i = 0; i < 4; ++i)
            xr[line + i] = values[i] * gain.at(line + i);
        line += 4;
    }
    std::fill(xr + line, xr + 576, 0.0f);
    return line;
}

}
