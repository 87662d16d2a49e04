#pragma once

#include <cstdint>

namespace zd::audio::mp3 {

// One Huffman code table of Layer III: `count` symbols, each (length << 16) | code.
struct HuffmanCodeTable {
    std::uint32_t const* codes;
    int count;
    int size;    // symbols per dimension (x and y run over 0..size-1); 0 for the quadruple tables
    int linbits;
};

extern HuffmanCodeTable const kHuffmanCodeTables[32];
extern HuffmanCodeTable const kQuadCodeTables[2]; // count1 tables A and B

}
