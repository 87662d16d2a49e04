#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace zd::scsi {

// A SCSI command descriptor block: up to 16 bytes, of which `length` are sent. Multi-byte fields
// are big-endian as the SCSI and MMC standards lay them out.
struct Cdb {
    static constexpr int kMaxLength = 16;

    std::array<std::uint8_t, kMaxLength> bytes {};
    int length { 0 };

    Cdb() = default;
    explicit Cdb(int blockLength) : length(blockLength) { }
    Cdb(std::initializer_list<std::uint8_t> values)
        : length(static_cast<int>(values.size() < kMaxLength ? values.size() : kMaxLength))
    {
        std::size_t i = 0;
        for (auto value : values) {
            if (i == bytes.size())
                break;
            bytes[i++] = value;
        }
    }

    std::uint8_t opcode() const { return bytes[0]; }
    std::span<std::uint8_t const> view() const
    {
        return { bytes.data(), static_cast<std::size_t>(length > 0 && length <= kMaxLength ? length : 0) };
    }

    // Stores the low `width` bytes of `value` big-endian from byte `offset` on.
    void putBigEndian(int offset, std::uint32_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i, value >>= 8)
            bytes[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(value & 0xFF);
    }
    std::uint32_t bigEndian(int offset, int width) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | bytes[static_cast<std::size_t>(offset + i)];
        return value;
    }

    bool operator==(Cdb const&) const = default;
};

}
