#pragma once

#include "audio/pcm/CdPcm.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

namespace zd::audio {

// Samples are kept in memory as they go to the disc: 16-bit little-endian. The program runs on
// little-endian machines only, so the in-memory values are the disc bytes.
static_assert(std::endian::native == std::endian::little, "CD audio is little-endian");

enum class BlockKind : std::uint32_t {
    Audio = 1,    // a full second of a track
    TrackEnd = 2, // the rest of a track at the start, zeros after it
    JobEnd = 3,   // the end of a burn job: no audio
};

// One second of CD audio in a queue. The producer allocates it, the consumer owns it after
// taking it from the queue.
struct PcmBlock {
    BlockKind kind { BlockKind::Audio };
    std::uint32_t length { kCdSecondBytes }; // bytes of audio: a whole second, or 0 for JobEnd
    std::array<std::int16_t, kCdSecondSamples> samples {};

    static std::unique_ptr<PcmBlock> make(BlockKind kind);
};

inline std::unique_ptr<PcmBlock> PcmBlock::make(BlockKind kind)
{
    auto block = std::make_unique<PcmBlock>();
    block->kind = kind;
    block->length = kind == BlockKind::JobEnd ? 0 : kCdSecondBytes;
    return block;
}

}
