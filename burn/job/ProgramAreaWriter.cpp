#include "burn/job/ProgramAreaWriter.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace zd::burn {

namespace {

constexpr int kFrameBytes = 2352;
constexpr int kFramesPerBlock = audio::kCdSecondBytes / kFrameBytes; // 75
// Every tenth write reports the track progress.
constexpr int kWritesPerReport = 10;

std::array<std::uint8_t, ProgramAreaWriter::kFramesPerWrite * kFrameBytes> const silence {};

}

ProgramAreaWriter::ProgramAreaWriter(BaseDriver& driver, std::vector<int> trackFrames, core::Event const& cancel, BurnJobEvents& events)
    : m_driver(driver)
    , m_trackFrames(std::move(trackFrames))
    , m_cancel(cancel)
    , m_events(events)
    , m_nextLba(driver.startLba)
{
    m_total = std::accumulate(m_trackFrames.begin(), m_trackFrames.end(), std::uint64_t { 0 },
        [](std::uint64_t sum, int frames) { return sum + static_cast<std::uint64_t>(std::max(frames, 0)); });
}

bool ProgramAreaWriter::writeFrames(std::uint8_t const* data, int frames)
{
    while (frames > 0) {
        int count = std::min(frames, kFramesPerWrite);
        if (!m_driver.writeSectors(m_nextLba, data, static_cast<std::size_t>(count) * kFrameBytes, m_cancel))
            return false;
        m_nextLba += count;
        m_position += count;
        m_written += static_cast<std::uint64_t>(count);
        data += static_cast<std::ptrdiff_t>(count) * kFrameBytes;
        frames -= count;
        if (++m_writes % kWritesPerReport == 0)
            m_events.trackProgress(m_written * 100, m_total / 10);
    }
    return true;
}

bool ProgramAreaWriter::writeSilence(int frames)
{
    while (frames > 0) {
        int count = std::min(frames, kFramesPerWrite);
        if (!writeFrames(silence.data(), count))
            return false;
        frames -= count;
    }
    return true;
}

bool ProgramAreaWriter::write(audio::PcmBlock const& block)
{
    if (m_track >= m_trackFrames.size())
        return true; // more blocks than tracks: nothing left to put them in
    int trackFrames = m_trackFrames[m_track];
    int audioFrames = std::min(kFramesPerBlock, std::max(trackFrames - m_position, 0));
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(block.samples.data());
    if (!writeFrames(bytes, audioFrames))
        return false;
    if (block.kind != audio::BlockKind::TrackEnd)
        return true;
    if (!writeSilence(trackFrames - m_position))
        return false;
    ++m_track;
    m_position = 0;
    return true;
}

}
