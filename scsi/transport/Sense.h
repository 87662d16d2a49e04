#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zd::scsi {

// Sense data of a command that ended in CHECK CONDITION. `bytes` keeps the data as the device
// returned it (16 bytes; devices fill the first 14); the typed fields are read from it.
struct SenseData {
    std::array<std::uint8_t, 16> bytes {};
    std::uint8_t key { 0 };
    std::uint8_t asc { 0 };
    std::uint8_t ascq { 0 };
    std::uint8_t additionalLength { 0 };

    // Reads fixed-format sense (response codes 0x70/0x71: key = byte 2 & 0x0F, additional
    // length = byte 7, ASC = byte 12, ASCQ = byte 13) and, for drives that answer in descriptor
    // format (0x72/0x73), key, ASC and ASCQ from bytes 1-3. Fields beyond `data` stay 0.
    static SenseData fromBytes(std::span<std::uint8_t const> data);
    // Fixed-format sense with these codes, as a device would build it.
    static SenseData make(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq);

    bool operator==(SenseData const& other) const { return bytes == other.bytes; }
};

namespace sense {

inline constexpr std::uint8_t kNoSense = 0x0;
inline constexpr std::uint8_t kNotReady = 0x2;
inline constexpr std::uint8_t kMediumError = 0x3;
inline constexpr std::uint8_t kHardwareError = 0x4;
inline constexpr std::uint8_t kIllegalRequest = 0x5;
inline constexpr std::uint8_t kUnitAttention = 0x6;

}

// "Error: sense key = %02x,sense code = %02x,qual_code = %02x\r\n", the log line of a command
// that failed for a reason its caller does not handle.
std::string senseLogLine(SenseData const& sense);
// "sense 02/3A/00 (medium not present)": a short text for error messages.
std::string describeSense(SenseData const& sense);

}
