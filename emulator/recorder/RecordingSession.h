#pragma once

#include "emulator/recorder/ImageFiles.h"
#include "emulator/recorder/RawSubChannelReader.h"
#include "emulator/recorder/RecorderOptions.h"
#include "emulator/recorder/Refusal.h"
#include "emulator/recorder/SessionCueSheet.h"
#include "emulator/recorder/WriteParametersPage.h"

#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zd::emulator {

// One burn of a blank disc, from the cue sheet (session at once) or the first raw block to the
// close. Writes must come in address order from the first writable address: in session at once
// the lead-in's R-W blocks (96 bytes a sector, when the cue sheet says the host sends them), then
// 2352-byte audio sectors from the first track's pause to the lead-out, which the recorder makes
// itself; in raw mode 2352 + 16 or 96 bytes a sector from the first lead-in sector through the
// lead-out. A Test Write session checks everything and stores nothing.
class RecordingSession {
public:
    static std::optional<Refusal> startSessionAtOnce(BlankDisc const& disc, WriteParameters const& parameters, SessionPlan plan,
        RecorderOptions const& options, std::time_t now, std::unique_ptr<RecordingSession>& session);
    static std::optional<Refusal> startRaw(BlankDisc const& disc, WriteParameters const& parameters, RecorderOptions const& options,
        std::time_t now, std::unique_ptr<RecordingSession>& session);

    scsi::mmc::WriteType type() const { return m_parameters.type; }
    bool simulated() const { return m_parameters.testWrite; }
    // Whether any sector reached the disc: from then on the disc is no longer blank.
    bool written() const { return m_written; }
    int nextWritableLba() const { return m_next; }
    // The refusal that ended the session: a write whose data the disc could not take.
    std::optional<Refusal> const& failure() const { return m_failure; }

    std::optional<Refusal> write(int lba, int count, std::span<std::uint8_t const> data);
    // Session at once: the last program-area sector is written (the recorder adds the lead-out).
    // Raw: the host has begun the lead-out.
    bool readyToClose() const;
    // Closes the disc into its image (nothing for a Test Write).
    std::optional<Refusal> close(std::optional<RecordedImage>& image);

private:
    RecordingSession(BlankDisc const& disc, WriteParameters const& parameters, std::time_t now);
    std::optional<Refusal> openFiles(RecorderOptions const& options, std::uint64_t knownBytes);
    std::optional<Refusal> writeSessionAtOnce(int lba, int count, std::span<std::uint8_t const> data);
    std::optional<Refusal> writeRaw(int lba, int count, std::span<std::uint8_t const> data);
    std::optional<Refusal> storeAudio(int lba, std::span<std::uint8_t const> sectors);
    // Moves past the runs of silence the recorder makes itself.
    std::optional<Refusal> skipGenerated();
    std::optional<Refusal> fail(Refusal refusal);

    BlankDisc m_disc;
    WriteParameters m_parameters;
    std::string m_baseName;
    std::optional<SessionPlan> m_plan;
    std::optional<RawSubChannelReader> m_raw;
    std::unique_ptr<ImageFiles> m_files;
    std::vector<std::uint8_t> m_leadInRw;
    std::vector<std::uint8_t> m_subChannel;
    int m_next { 0 };
    bool m_written { false };
    std::optional<Refusal> m_failure;
};

}
