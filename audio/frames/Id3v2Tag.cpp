#include "audio/frames/Id3v2Tag.h"

#include <array>

namespace zd::audio {

namespace {

constexpr std::size_t kTagHeaderBytes = 10;
constexpr std::uint8_t kFooterFlag = 0x10;

}

std::int64_t id3v2TagSize(std::uint8_t const* bytes, std::size_t available)
{
    if (available < kTagHeaderBytes || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3')
        return 0;
    if (bytes[3] == 0xFF || bytes[4] == 0xFF)
        return 0;
    std::int64_t body = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        // The size is "synchsafe": seven bits per byte, the top bit always clear.
        if (bytes[i] & 0x80)
            return 0;
        body = (body << 7) | bytes[i];
    }
    std::int64_t footer = (bytes[5] & kFooterFlag) ? static_cast<std::int64_t>(kTagHeaderBytes) : 0;
    return static_cast<std::int64_t>(kTagHeaderBytes) + body + footer;
}

Result<std::int64_t> readId3v2TagSize(InputFile& file)
{
    if (auto status = file.seek(0); !status)
        return status.error();
    std::array<std::uint8_t, kTagHeaderBytes> header {};
    auto got = file.read(header.data(), header.size());
    if (!got)
        return got.error();
    return id3v2TagSize(header.data(), *got);
}

}
