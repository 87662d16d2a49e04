#pragma once

#include "audio/pcm/PcmBlock.h"
#include "burn/driver/RecorderDriver.h"
#include "burn/job/BurnReports.h"

#include <cstdint>
#include <vector>

namespace zd::burn {

// Writes the program area from LBA 0 on, block by block in writes of at most 25 frames (58800 bytes): each
// track gets exactly its length in frames. All of a track's audio is written: its last write
// covers exactly the frames that remain, and silence fills only what the audio does not reach.
// Audio beyond a track's length (a file that grew since it was measured) is left out, so the disc
// keeps the layout its cue sheet announced.
class ProgramAreaWriter {
public:
    static constexpr int kFramesPerWrite = 25;

    ProgramAreaWriter(RecorderDriver& driver, std::vector<int> trackFrames, core::Event const& cancel, BurnJobEvents& events);

    // Writes one block of the current track; the driver's error when a write failed.
    Status write(audio::PcmBlock const& block);

    int nextLba() const { return m_nextLba; }
    std::uint64_t framesWritten() const { return m_written; }
    std::uint64_t totalFrames() const { return m_total; }

private:
    Status writeFrames(std::uint8_t const* data, int frames);
    Status writeSilence(int frames);

    RecorderDriver& m_driver;
    std::vector<int> m_trackFrames;
    core::Event const& m_cancel;
    BurnJobEvents& m_events;
    std::size_t m_track { 0 };
    int m_position { 0 }; // frames of the current track written
    int m_nextLba { 0 };
    int m_writes { 0 };
    std::uint64_t m_written { 0 };
    std::uint64_t m_total { 0 };
};

}
