#include "audio/frames/XingFrame.h"

#include "audio/decoder/FrameHeader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zd::audio {

namespace {

constexpr std::size_t kBlockBytes = 1441;
// Candidates from this position on are left to the next block: the tag test reads up to 40
// bytes past the header, which must lie inside the block.
constexpr std::size_t kLastCandidate = 1400;

std::size_t xingTagOffset(std::uint8_t const* bytes)
{
    bool mpeg1 = (bytes[1] & 0x08) != 0;
    bool single = (bytes[3] >> 6) == 3;
    if (mpeg1)
        return single ? 21 : 36;
    return single ? 13 : 21;
}

// How far to move past a Xing frame: its own length with padding when the header gives one, and
// 4 bytes when it does not (free format, unusable fields), so the scan always moves on.
std::size_t xingFrameLength(std::uint8_t const* bytes, std::size_t available)
{
    FrameHeader header;
    int length = parseHeader(bytes, std::min<std::size_t>(available, 4), header);
    if (length <= 0)
        return 4;
    return static_cast<std::size_t>(fullFrameLength(header, length));
}

}

bool carriesXingTag(std::uint8_t const* bytes, std::size_t available)
{
    if (available < 4)
        return false;
    std::size_t offset = xingTagOffset(bytes);
    if (offset + 4 > available)
        return false;
    return std::memcmp(bytes + offset, "Xing", 4) == 0 || std::memcmp(bytes + offset, "Info", 4) == 0;
}

Status skipXingFrame(InputFile& file, std::int64_t searchLimit)
{
    std::array<std::uint8_t, kBlockBytes> block {};
    std::int64_t blockStart = file.position();
    std::int64_t const searchEnd = blockStart + std::max<std::int64_t>(searchLimit, 0);
    for (;;) {
        if (blockStart > searchEnd)
            return file.seek(blockStart);
        if (auto status = file.seek(blockStart); !status)
            return status;
        auto got = file.read(block.data(), block.size());
        if (!got)
            return got.error();
        std::size_t const size = *got;
        bool const lastBlock = size < kBlockBytes;
        // In a full block, candidates from kLastCandidate on start the next block instead; in the
        // last (short) block every candidate counts, and one too close to the end for its tag
        // simply carries none.
        std::size_t const end = lastBlock ? size : kLastCandidate;
        std::size_t pos = 0;
        for (; pos < end; ++pos) {
            if (!isSyncCandidate(block.data() + pos, size - pos))
                continue;
            if (!carriesXingTag(block.data() + pos, size - pos))
                return file.seek(blockStart + static_cast<std::int64_t>(pos));
            break;
        }
        if (pos < end) {
            blockStart += static_cast<std::int64_t>(pos + xingFrameLength(block.data() + pos, size - pos));
            continue;
        }
        if (lastBlock)
            return file.seek(blockStart + static_cast<std::int64_t>(size));
        blockStart += static_cast<std::int64_t>(kLastCandidate);
    }
}

}
