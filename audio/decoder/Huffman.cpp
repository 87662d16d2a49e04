#include "audio/decoder/Huffman.h"

#include "audio/decoder/HuffmanCodes.h"

#include <algorithm>

namespace zd::audio::mp3 {

namespace {

// Sub-tables take at most this many further bits, so no table grows past 256 entries.
constexpr int kMaxTableBits = 8;

}

HuffmanDecoder::HuffmanDecoder(std::uint32_t const* codes, int count, int size)
{
    std::vector<Code> list;
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        int length = static_cast<int>(codes[i] >> 16);
        int symbol = size > 0 ? ((i / size) << 4) | (i % size) : i;
        list.push_back({ codes[i] & 0xFFFF, length, symbol });
        longest = std::max(longest, length);
    }
    m_rootBits = std::min(longest, kMaxTableBits);
    build(list, 0, m_rootBits);
}

// Fills a table of 2^bits entries for the codes (all sharing their first `consumed` bits) and
// returns its offset. A leaf holds the symbol and the bits still to consume; a link holds the
// offset and the width of the sub-table, negated.
int HuffmanDecoder::build(std::vector<Code> const& codes, int consumed, int bits)
{
    int const offset = static_cast<int>(m_entries.size());
    // An index that no code reaches (impossible for the standard's complete codes) decodes as
    // symbol 0 and consumes one bit, so decoding always moves on.
    m_entries.resize(m_entries.size() + (std::size_t { 1 } << bits), (1 << 8));
    std::vector<std::vector<Code>> longer(std::size_t { 1 } << bits);
    for (auto const& c : codes) {
        int remaining = c.length - consumed;
        std::uint32_t rest = c.code & ((1u << remaining) - 1);
        if (remaining <= bits) {
            std::uint32_t first = rest << (bits - remaining);
            std::uint32_t span = 1u << (bits - remaining);
            for (std::uint32_t i = 0; i < span; ++i)
                m_entries[static_cast<std::size_t>(offset) + first + i] = c.symbol | (remaining << 8);
        } else {
            longer[rest >> (remaining - bits)].push_back(c);
        }
    }
    for (std::size_t index = 0; index < longer.size(); ++index) {
        if (longer[index].empty())
            continue;
        int deepest = 0;
        for (auto const& c : longer[index])
            deepest = std::max(deepest, c.length - consumed - bits);
        int subBits = std::min(deepest, kMaxTableBits);
        int sub = build(longer[index], consumed + bits, subBits);
        m_entries[static_cast<std::size_t>(offset) + index] = -((sub << 4) | subBits);
    }
    return offset;
}

HuffmanDecoders const& huffmanDecoders()
{
    static HuffmanDecoders const decoders = [] {
        HuffmanDecoders built;
        for (int i = 0; i < 32; ++i) {
            auto const& table = kHuffmanCodeTables[i];
            built.linbits[i] = table.linbits;
            if (table.codes)
                built.bigValues[i] = HuffmanDecoder(table.codes, table.count, table.size);
        }
        for (int i = 0; i < 2; ++i)
            built.quad[i] = HuffmanDecoder(kQuadCodeTables[i].codes, kQuadCodeTables[i].count, 0);
        return built;
    }();
    return decoders;
}

}
