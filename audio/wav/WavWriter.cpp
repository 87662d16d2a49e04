/*
 * Builds the 44-byte header of a 16-bit PCM WAV file and writes such a file through WavWriter.
 * `open` writes a header with zero sizes, each `write` appends audio behind it and counts its
 * bytes, and `finish` seeks back to rewrite the header with that count, then flushes and closes.
 * The calls must come in that order. All header fields are little-endian.
 */
#include "audio/wav/WavWriter.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace zd::audio {

namespace {

// Stores the low 16 bits of `value` little-endian; any higher bits are dropped.
void put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

}

std::array<std::uint8_t, 44> wavHeader(int rate, int channels, std::uint32_t dataBytes)
{
    std::array<std::uint8_t, 44> header {};
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the audio, so
    // 176400 data bytes give 176436.
    put32(header.data() + 4, dataBytes + 36);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    put32(header.data() + 16, 16);
    put16(header.data() + 20, 1); // PCM
    put16(header.data() + 22, static_cast<std::uint32_t>(channels));
    put32(header.data() + 24, static_cast<std::uint32_t>(rate));
    // For CD audio: 44100 × 2 channels × 2 bytes = 176400 bytes per second.
    put32(header.data() + 28, static_cast<std::uint32_t>(rate * channels * 2));
    put16(header.data() + 32, static_cast<std::uint32_t>(channels * 2));
    put16(header.data() + 34, 16);
    std::memcpy(header.data() + 36, "data", 4);
    put32(header.data() + 40, dataBytes);
    return header;
}

Status WavWriter::open(std::filesystem::path const& path, int rate, int channels)
{
    m_path = path;
    m_rate = rate;
    m_channels = channels;
    m_dataBytes = 0;
    m_file.reset(std::fopen(path.c_str(), "wb"));
    if (!m_file)
        return Error::io("Can't create " + path.string() + ": " + std::strerror(errno));
    // The placeholder header puts the file position at byte 44, where `write` appends.
    return writeHeader(0);
}

Status WavWriter::writeHeader(std::uint32_t dataBytes)
{
    auto header = wavHeader(m_rate, m_channels, dataBytes);
    if (std::fseek(m_file.get(), 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), m_file.get()) != header.size())
        return Error::io("Error writing " + m_path.string() + ": " + std::strerror(errno));
    return {};
}

Status WavWriter::write(void const* bytes, std::size_t count)
{
    // A RIFF file counts its size in 32 bits.
    if (m_dataBytes + count > std::numeric_limits<std::uint32_t>::max() - 36)
        return Error::unsupported("Audio too long for a WAV file: " + m_path.string());
    if (std::fwrite(bytes, 1, count, m_file.get()) != count)
        return Error::io("Error writing " + m_path.string() + ": " + std::strerror(errno));
    m_dataBytes += count;
    return {};
}

Status WavWriter::finish()
{
    if (!m_file)
        return Error::io("Error writing " + m_path.string());
    // The check in `write` keeps `m_dataBytes` at or below UINT32_MAX − 36, so this cast never
    // wraps.
    auto status = writeHeader(static_cast<std::uint32_t>(m_dataBytes));
    if (!status.ok())
        return status;
    bool flushed = std::fflush(m_file.get()) == 0;
    // `release` hands the file to `fclose` so the Closer does not close it a second time; it is
    // closed even after a failed flush.
    int closed = std::fclose(m_file.release());
    if (!flushed || closed != 0)
        return Error::io("Error writing " + m_path.string() + ": " + std::strerror(errno));
    return {};
}

}
