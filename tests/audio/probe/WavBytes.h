#pragma once

// Builds WAV files byte by byte, so that tests can write the layouts real writers get wrong.

#include <cstdint>
#include <string>
#include <string_view>

namespace zd::test {

inline std::string le16(std::uint16_t value)
{
    return { char(value & 0xFF), char(value >> 8) };
}

inline std::string le32(std::uint32_t value)
{
    return le16(std::uint16_t(value & 0xFFFF)) + le16(std::uint16_t(value >> 16));
}

enum class Pad { Written, Forgotten };

// A chunk with its 8-byte header; `declared` replaces the stored size when given.
inline std::string chunk(std::string_view id, std::string const& body, Pad pad = Pad::Written, std::int64_t declared = -1)
{
    std::string bytes(id);
    bytes += le32(std::uint32_t(declared >= 0 ? std::uint64_t(declared) : body.size()));
    bytes += body;
    if (body.size() % 2 == 1 && pad == Pad::Written)
        bytes += '\0';
    return bytes;
}

// A WAVEFORMATEX body of `size` bytes (16, 18 or 40; 12 and 14 cut it short).
inline std::string formatBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::size_t size = 16, std::uint16_t tag = 1)
{
    std::string body = le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8)
        + le16(std::uint16_t(channels * bits / 8)) + le16(bits);
    body += le16(std::uint16_t(size > 18 ? size - 18 : 0));
    body.resize(size, '\0');
    return body;
}

// "RIFF", the size (the real one unless `declared` is given), "WAVE" and the chunks.
inline std::string riffWave(std::string const& chunks, std::int64_t declared = -1)
{
    return "RIFF" + le32(std::uint32_t(declared >= 0 ? std::uint64_t(declared) : chunks.size() + 4)) + "WAVE" + chunks;
}

inline std::string silence(std::size_t bytes) { return std::string(bytes, '\0'); }

}
