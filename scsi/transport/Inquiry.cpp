/*
 * Pulls the identification texts and the peripheral type out of the bytes a device returned for
 * INQUIRY.
 */
#include "scsi/transport/Inquiry.h"

#include "core/text/Text.h"

#include <algorithm>

namespace zd::scsi {

namespace {

std::string field(std::span<std::uint8_t const> data, std::size_t offset, std::size_t length)
{
    auto bytes = data.subspan(offset, length);
    // A text stops at its first NUL; trailing space padding is kept as sent.
    auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t { 0 });
    return { bytes.begin(), end };
}

}

Result<InquiryData> parseInquiry(std::span<std::uint8_t const> data)
{
    // The 36-byte minimum covers the last field, bytes 32-35, so every subspan below stays inside
    // the data.
    if (data.size() < kInquiryMinimumLength)
        return Error { ErrorKind::Device, core::text::format("INQUIRY returned %zu bytes, %zu are needed", data.size(), kInquiryMinimumLength), static_cast<std::int64_t>(data.size()) };
    InquiryData inquiry;
    inquiry.deviceType = data[0] & 0x1F;
    inquiry.vendor = field(data, 8, 8);
    inquiry.product = field(data, 16, 16);
    inquiry.revision = field(data, 32, 4);
    return inquiry;
}

}
