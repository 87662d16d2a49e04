#include "audio/decoder/Huffman.h"
#include "audio/decoder/Layer3.h"

#include <algorithm>
#include <cstring>

namespace zd::mp3 {

namespace {

// One value of a pair with its linbits escape and sign.
inline int finishValue(BitReader& reader, int value, int linbits)
{
    if (linbits && value == 15)
        value += static_cast<int>(reader.read(linbits));
    if (value && reader.readBit())
        value = -value;
    return value;
}

}

int decodeSpectrum(BitReader& reader, std::size_t endBit, GranuleInfo const& gi, int* values)
{
    HuffmanDecoders const& huffman = huffmanDecoders();
    int const bigEnd = std::min(gi.bigValues * 2, 576);
    int line = 0;
    bool overrun = false;
    int const regionEnds[3] = { std::min(gi.region1Start, bigEnd), std::min(gi.region2Start, bigEnd), bigEnd };
    for (int region = 0; region < 3 && !overrun; ++region) {
        int const end = regionEnds[region];
        int const table = gi.tableSelect[region];
        HuffmanDecoder const& decoder = huffman.bigValues[table];
        if (decoder.empty()) {
            // Table 0 codes nothing: the region is zero (tables 4 and 14 do not exist).
            for (; line < end; ++line)
                values[line] = 0;
            continue;
        }
        int const linbits = huffman.linbits[table];
        for (; line < end; line += 2) {
            int symbol = decoder.decode(reader);
            values[line] = finishValue(reader, symbol >> 4, linbits);
            values[line + 1] = finishValue(reader, symbol & 15, linbits);
            if (reader.position() > endBit) {
                overrun = true;
                values[line] = values[line + 1] = 0;
                break;
            }
        }
    }
    if (overrun) {
        std::memset(values + line, 0, sizeof(int) * static_cast<std::size_t>(576 - line));
        return line;
    }
    line = bigEnd;

    // Count1 region: quadruples of values -1, 0 or 1 until the granule's bits end. A quadruple
    // that runs past the end was never meant (the encoder's padding) and is dropped.
    HuffmanDecoder const& quad = huffman.quad[gi.count1Table];
    while (line + 4 <= 576 && reader.position() < endBit) {
        int symbol = quad.decode(reader);
        int q[4] = { (symbol >> 3) & 1, (symbol >> 2) & 1, (symbol >> 1) & 1, symbol & 1 };
        for (int& v : q)
            if (v && reader.readBit())
                v = -1;
        if (reader.position() > endBit)
            break;
        std::memcpy(values + line, q, sizeof q);
        line += 4;
    }
    std::memset(values + line, 0, sizeof(int) * static_cast<std::size_t>(576 - line));
    return line;
}

}
