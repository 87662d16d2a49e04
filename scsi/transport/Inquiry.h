#pragma once

#include "core/base/Error.h"

#include <cstdint>
#include <span>
#include <string>

namespace zd::scsi {

// The identification texts of standard INQUIRY data (SPC): vendor, product and revision, and
// the peripheral device type (5 = CD/DVD device).
struct InquiryData {
    int deviceType { 0 };
    std::string vendor;
    std::string product;
    std::string revision;
};

// The 36 bytes that hold every field the transport uses.
inline constexpr std::size_t kInquiryMinimumLength = 36;

// Reads the texts from `data` (what the device actually transferred). Each text ends at its
// field or at a NUL byte. Fewer than 36 bytes is an error: the texts would be cut or missing.
Result<InquiryData> parseInquiry(std::span<std::uint8_t const> data);

}
