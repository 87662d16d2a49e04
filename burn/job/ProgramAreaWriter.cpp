/*
 * Turns queued one-second PCM blocks into sector writes at consecutive LBAs, keeping each track at
 * exactly its planned frame count. write() trims a block to what the current track still needs,
 * and a TrackEnd block pads the rest with silence before the next track begins.
 */
#include "burn/job/ProgramAreaWriter.h"

#include "disc/CdLimits.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace zd::burn {

namespace {

constexpr int kFramesPerBlock = audio::kCdSecondBytes / disc::kSectorBytes; // 75
// Every tenth write reports the track progress.
constexpr int kWritesPerReport = 10;

std::array<std::uint8_t, ProgramAreaWriter::kFramesPerWrite * disc::kSectorBytes> const silence {};

}

ProgramAreaWriter::ProgramAreaWriter(RecorderDriver& driver, std::vector<int> trackFrames, core::Event const& cancel, BurnJobEvents& events)
    : m_driver(driver)
    , m_trackFrames(std::move(trackFrames))
    , m_cancel(cancel)
    , m_events(events)
{
    // Negative track lengths count as zero, so the progress total never shrinks.
    m_total = std::accumulate(m_trackFrames.begin(), m_trackFrames.end(), std::uint64_t { 0 },
        [](std::uint64_t sum, int frames) { return sum + static_cast<std::uint64_t>(std::max(frames, 0)); });
}

Status ProgramAreaWriter::writeFrames(std::uint8_t const* data, int frames)
{
    while (frames > 0) {
        int count = std::min(frames, kFramesPerWrite);
        if (auto written = m_driver.writeSectors(m_nextLba, data, static_cast<std::size_t>(count) * disc::kSectorBytes, m_cancel); !written)
            return written;
        m_nextLba += count;
        m_position += count;
        m_written += static_cast<std::uint64_t>(count);
        data += static_cast<std::ptrdiff_t>(count) * disc::kSectorBytes;
        frames -= count;
        // The write count runs across all calls, silence included. The pair is already permille:
        // 150 of 3000 frames gives 15000 / 300 = 50, shown as 5.0%.
        if (++m_writes % kWritesPerReport == 0)
            m_events.trackProgress(m_written * 100, m_total / 10);
    }
    return {};
}

Status ProgramAreaWriter::writeSilence(int frames)
{
    while (frames > 0) {
        int count = std::min(frames, kFramesPerWrite);
        if (auto written = writeFrames(silence.data(), count); !written)
            return written;
        frames -= count;
    }
    return {};
}

Status ProgramAreaWriter::write(audio::PcmBlock const& block)
{
    if (m_track >= m_trackFrames.size())
        return {}; // more blocks than tracks: nothing left to put them in
    int trackFrames = m_trackFrames[m_track];
    // For a 200-frame track at position 150, only 50 of the block's 75 frames are written. At
    // position 200, none are.
    int audioFrames = std::min(kFramesPerBlock, std::max(trackFrames - m_position, 0));
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(block.samples.data());
    if (auto written = writeFrames(bytes, audioFrames); !written)
        return written;
    if (block.kind != audio::BlockKind::TrackEnd)
        return {};
    // A TrackEnd block reaching frame 180 of 200 is followed by 20 frames of silence. A block that
    // filled the track leaves nothing to pad.
    if (auto written = writeSilence(trackFrames - m_position); !written)
        return written;
    ++m_track;
    m_position = 0;
    return {};
}

}
