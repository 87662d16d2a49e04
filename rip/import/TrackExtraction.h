#pragma once

#include "core/sync/Worker.h"
#include "rip/import/ExtractionProgress.h"
#include "rip/import/FreeSpace.h"
#include "rip/import/ImportJob.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zd::scsi {
class Transport;
}

namespace zd::rip {

// What an extraction reads from the settings, copied when it starts.
struct ExtractionSettings {
    std::string tempDir;             // TempDir: the DISC# folders go below it
    std::string replacement { "_" }; // replaceStr1: stands for the characters a file name cannot hold
    std::uint32_t cacheDiscId { 0 }; // names the DISC# folder
};

enum class ExtractionOutcome { Done, Failed, Cancelled };

// How an extraction ended. `message` is the text the user sees (MemoryAllocFailed,
// CannotCreateRipFile, RipFailed, NotEnoughTempSpace, or a write error); `detail` says what the system or the drive reported, when there is more to say.
struct ExtractionResult {
    ExtractionOutcome outcome { ExtractionOutcome::Done };
    std::string message;
    std::string detail;
    std::vector<ExtractedFile> files; // every finished file, in job order
};

// What the extraction reports, on the worker's thread. The GUI posts each call to its own thread.
class ExtractionEvents {
public:
    virtual ~ExtractionEvents() = default;
    // A job begins: the dialog's "Current track" shows its title.
    virtual void currentTrack(std::string const& title) = 0;
    // After every read of up to ten sectors.
    virtual void progress(ExtractionProgress const& progress) = 0;
    // A file is complete: the receiver queues it for the CD layout with its artist and album.
    virtual void fileExtracted(ExtractedFile const& file) = 0;
    // The extraction is done or has failed. A cancelled extraction ends without this call.
    virtual void finished(ExtractionResult const& result) = 0;
};

// Reads ticked tracks from the reader into WAV files, one per job, in job order: the free-space
// check, then per track its DISC# folder, a file whose 44-byte header first says 0 data bytes, a
// warm-up read, the audio in reads of at most ten sectors (the cancel request is looked at before
// each), and the header rewritten with the real size. Files finished before an error or a cancel
// stay and have been reported; the file being written then keeps a header that declares no audio.
//
// The transport is used only by the worker while it runs, and must outlive the job.
class TrackExtraction {
public:
    TrackExtraction(std::vector<ImportJob> jobs, scsi::Transport& transport, ExtractionSettings settings,
        ExtractionEvents& events, FreeSpaceProbe const& freeSpace);
    TrackExtraction(TrackExtraction const&) = delete;
    TrackExtraction& operator=(TrackExtraction const&) = delete;

    // Starts the worker thread; destroying the job cancels a running worker and waits for it.
    void start();
    // Asks the worker (or run()) to stop before its next read.
    void cancel() { m_worker.requestStop(); }
    // True once the worker has ended, however it ended (and before it starts); returns as soon
    // as it has.
    bool waitFinished(std::chrono::milliseconds timeout) const { return m_worker.finished().waitFor(timeout); }
    // The result; valid once the worker has ended.
    ExtractionResult const& result() const { return m_result; }

    // The whole extraction on the calling thread (what the worker runs).
    ExtractionResult const& run();

private:
    ExtractionResult const& extractAndReport(core::Event const& cancel);
    ExtractionResult extract(core::Event const& cancel);

    std::vector<ImportJob> m_jobs;
    scsi::Transport& m_transport;
    ExtractionSettings m_settings;
    ExtractionEvents& m_events;
    FreeSpaceProbe const& m_freeSpace;
    ExtractionResult m_result;
    // Last: its thread ends before the members it uses go.
    core::Worker m_worker;
};

// Ten sectors of CD audio: the most one read asks for.
inline constexpr std::int32_t kSectorsPerRead = 10;

}
