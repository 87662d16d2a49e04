#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zd::audio::mp3 {

// Reads bits most significant first from a byte buffer. Bits past the end of the buffer read as
// zero, so a damaged stream can never make the decoder read outside its input; callers compare
// `position()` with their own limits to notice such an overrun.
class BitReader {
public:
    BitReader() = default;
    BitReader(std::uint8_t const* data, std::size_t bytes)
        : m_data(data)
        , m_bytes(bytes)
    {
    }

    // The next 32 bits without consuming them.
    std::uint32_t peek32() const
    {
        std::size_t const byte = m_pos >> 3;
        std::uint64_t word = 0;
        if (byte + 8 <= m_bytes) {
            std::memcpy(&word, m_data + byte, 8);
            word = __builtin_bswap64(word);
        } else {
            for (std::size_t i = 0; i < 8; ++i)
                word = (word << 8) | (byte + i < m_bytes ? m_data[byte + i] : 0u);
        }
        return static_cast<std::uint32_t>((word << (m_pos & 7)) >> 32);
    }

    // Reads `count` bits (0..32) as an unsigned number.
    std::uint32_t read(int count)
    {
        if (count <= 0)
            return 0;
        std::uint32_t value = peek32() >> (32 - count);
        m_pos += static_cast<std::size_t>(count);
        return value;
    }

    bool readBit() { return read(1) != 0; }
    void skip(std::size_t count) { m_pos += count; }
    std::size_t position() const { return m_pos; }
    void seek(std::size_t bitPosition) { m_pos = bitPosition; }
    std::size_t sizeInBits() const { return m_bytes * 8; }

private:
    std::uint8_t const* m_data { nullptr };
    std::size_t m_bytes { 0 };
    std::size_t m_pos { 0 };
};

}
