#pragma once

#include <cstdint>
#include <vector>

namespace zd::audio::mp3 {

// A table-driven decoder for one Huffman code: the first `rootBits` bits index the root table;
// longer codes continue in sub-tables. Built once from the code tables of ISO/IEC 11172-3.
class HuffmanDecoder {
public:
    HuffmanDecoder() = default;
    // `codes` as in HuffmanCodes.h: (length << 16) | code for each symbol 0..count-1. For a
    // pair table of `size` values per dimension the decoded symbol is (x << 4) | y; for the
    // quadruple tables (size 0) it is the symbol index, v w x y as four bits.
    HuffmanDecoder(std::uint32_t const* codes, int count, int size);

    bool empty() const { return m_entries.empty(); }

    // Decodes one symbol from the top bits of `window` (at least 19 of them valid), shifts its
    // code out of the window and adds the code's length to `used`.
    int decode(std::uint64_t& window, int& used) const
    {
        std::int32_t const* table = m_entries.data();
        int bits = m_rootBits;
        std::int32_t entry = table[window >> (64 - bits)];
        while (entry < 0) {
            window <<= bits;
            used += bits;
            std::int32_t const link = -entry;
            bits = link & 15;
            table = m_entries.data() + (link >> 4);
            entry = table[window >> (64 - bits)];
        }
        int const length = (entry >> 8) & 31;
        window <<= length;
        used += length;
        return entry & 0xFF;
    }

private:
    struct Code {
        std::uint32_t code;
        int length;
        int symbol;
    };
    int build(std::vector<Code> const& codes, int consumed, int bits);

    std::vector<std::int32_t> m_entries;
    int m_rootBits { 0 };
};

// The decoders of the 32 big-value tables (index 0..31; empty for 0, 4 and 14) and the two
// count1 tables, built once on first use; safe to call from any thread.
struct HuffmanDecoders {
    HuffmanDecoder bigValues[32];
    int linbits[32];
    HuffmanDecoder quad[2];
};
HuffmanDecoders const& huffmanDecoders();

}
