/*
 * Extracts the planned tracks to WAV files, on the worker thread or the caller's. extract()
 * allocates one buffer of ten sectors and checks the free space for all jobs at once. It then
 * hands each job to extractTrack through one shared Run, which holds the transport, the cancel
 * event, the buffer and the running sector count for progress. The first job that fails or is
 * cancelled ends the loop, and the result keeps the files finished before it.
 */
#include "rip/import/TrackExtraction.h"

#include "audio/wav/WavWriter.h"
#include "core/strings/Language.h"
#include "disc/CdLimits.h"
#include "rip/import/TrackFileNames.h"
#include "scsi/transport/Transport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace zd::rip {

namespace {

using Clock = std::chrono::steady_clock;

// A failed result with no files yet; extract() adds the files finished before the failure.
ExtractionResult failure(std::string message, std::string detail = {})
{
    return { ExtractionOutcome::Failed, std::move(message), std::move(detail), {} };
}

// The state one extraction carries from track to track.
struct Run {
    scsi::Transport& transport;
    ExtractionEvents& events;
    core::Event const& cancel;
    std::uint8_t* buffer;
    Clock::time_point started;
    std::int64_t totalSectors { 0 };
    std::int64_t doneSectors { 0 };

    Status read(std::int32_t start, std::int32_t count)
    {
        // A read that counts as done is kept whatever the drive said about it.
        scsi::ReadAudioRequest request { start, count, count * disc::kSectorBytes, buffer };
        if (auto read = transport.readAudio(request); !read)
            return read.error();
        return {};
    }
    std::int64_t elapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    }
};

// A file left at the path may be a link someone put there; the WAV file replaces the link
// rather than writing through it to wherever it points.
Status createTrackFile(audio::WavWriter& writer, std::filesystem::path const& path)
{
    // Errors from the link check and the removal are not reported; opening the file decides
    // whether the track can go on.
    std::error_code ignored;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored)))
        std::filesystem::remove(path, ignored);
    return writer.open(path);
}

// One job: folder, file, warm-up, audio, header. Nothing in `file` unless the track is complete.
std::optional<ExtractionResult> extractTrack(Run& run, ImportJob const& job, std::string const& folder, TrackFileNames& names,
    ExtractedFile& file)
{
    // The folder's own failure (a read-only file system, no permission) says more than the file's.
    std::error_code madeFolder;
    std::filesystem::create_directories(folder, madeFolder);
    if (madeFolder)
        return failure(core::langString(core::StringId::CannotCreateRipFile), "Can't create the folder " + folder + ": " + madeFolder.message());
    std::filesystem::path path = folder + names.nameFor(job.title, job.row) + ".wav";
    audio::WavWriter writer;
    if (auto created = createTrackFile(writer, path); !created)
        return failure(core::langString(core::StringId::CannotCreateRipFile), created.error().text);

    // The drive settles on the disc before the track: ten sectors just ahead of it, not kept.
    std::int32_t warmUp = std::max(job.startSector < 11 ? 0 : job.startSector - 10, job.warmUpFloor);
    if (auto read = run.read(warmUp, std::min(kSectorsPerRead, job.endSector - warmUp)); !read)
        return failure(core::langString(core::StringId::RipFailed), read.error().text);

    for (std::int32_t sector = job.startSector; sector < job.endSector;) {
        if (run.cancel.isSet())
            return ExtractionResult { ExtractionOutcome::Cancelled, {}, {}, {} };
        std::int32_t count = std::min(kSectorsPerRead, job.endSector - sector);
        // Zeroing first means that any part of the count sectors a read leaves unfilled is written
        // as zeros, not as the previous read's bytes.
        std::memset(run.buffer, 0, static_cast<std::size_t>(kSectorsPerRead) * disc::kSectorBytes);
        if (auto read = run.read(sector, count); !read)
            return failure(core::langString(core::StringId::RipFailed), read.error().text);
        // A write error's own text becomes the message, with no detail.
        if (auto written = writer.write(run.buffer, static_cast<std::size_t>(count) * disc::kSectorBytes); !written)
            return failure(written.error().text);
        sector += count;
        run.doneSectors += count;
        // Progress counts the sectors of all jobs, so it runs once across the whole extraction.
        run.events.progress(extractionProgress(run.doneSectors, run.totalSectors, run.elapsedMs()));
    }
    if (auto finished = writer.finish(); !finished)
        return failure(finished.error().text);
    // This is reached only after finish() has succeeded, so a file is reported only once its
    // header holds the real size.
    file = { path, job.artist, job.album };
    return std::nullopt;
}

}

TrackExtraction::TrackExtraction(std::vector<ImportJob> jobs, scsi::Transport& transport, ExtractionSettings settings,
    ExtractionEvents& events, FreeSpaceProbe const& freeSpace)
    : m_jobs(std::move(jobs))
    , m_transport(transport)
    , m_settings(std::move(settings))
    , m_events(events)
    , m_freeSpace(freeSpace)
{
}

void TrackExtraction::start()
{
    if (!m_worker.started())
        m_worker.start([this](core::Event const& stop) { extractAndReport(stop); });
}

// Uses the worker's stop event as its cancel, so cancel() also stops a run() on the calling
// thread.
ExtractionResult const& TrackExtraction::run() { return extractAndReport(m_worker.stopEvent()); }

ExtractionResult const& TrackExtraction::extractAndReport(core::Event const& cancel)
{
    m_result = extract(cancel);
    // A cancel ends silently: finished() is called only for Done and Failed.
    if (m_result.outcome != ExtractionOutcome::Cancelled)
        m_events.finished(m_result);
    return m_result;
}

ExtractionResult TrackExtraction::extract(core::Event const& cancel)
{
    constexpr std::size_t bufferBytes = static_cast<std::size_t>(kSectorsPerRead) * disc::kSectorBytes;
    // The nothrow new turns an allocation failure into the MemoryAllocFailed result instead of an
    // exception.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferBytes]);
    if (!buffer)
        return failure(core::langString(core::StringId::MemoryAllocFailed));

    Run run { m_transport, m_events, cancel, buffer.get(), Clock::now() };
    for (auto const& job : m_jobs)
        run.totalSectors += std::max(0, job.endSector - job.startSector);

    std::string folder = discFolder(m_settings.tempDir, m_settings.cacheDiscId);
    auto needed = static_cast<std::uint64_t>(run.totalSectors) * disc::kSectorBytes;
    // The space all jobs need is checked once, before any folder or file is made.
    if (auto space = checkFreeSpace(needed, m_freeSpace.availableBytes(folder), m_settings.tempDir); !space)
        return failure(space.error().text);

    TrackFileNames names(m_settings.replacement);
    std::vector<ExtractedFile> files;
    for (auto const& job : m_jobs) {
        m_events.currentTrack(job.title);
        ExtractedFile file;
        if (auto ended = extractTrack(run, job, folder, names, file)) {
            // The files finished so far go into the ending result, and each of them was already
            // reported through fileExtracted.
            ended->files = std::move(files);
            return std::move(*ended);
        }
        m_events.fileExtracted(file);
        files.push_back(std::move(file));
    }
    return { ExtractionOutcome::Done, {}, {}, std::move(files) };
}

}
