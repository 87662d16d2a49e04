/*
 * Holds the import dialog's state: the open transport, the disc-info cache, the disc's names and
 * its track rows. It is built around a transport from openImportTransport. selectDevice, refresh
 * and eject rebuild the disc from the drive's table of contents, with cached names applied.
 * prepareExtraction turns the ticked audio rows into jobs. close sets m_cancel and then waits for
 * m_workerFinished.
 */
#include "rip/import/ImportState.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "rip/cache/CacheDiscId.h"
#include "scsi/identify/DetectDevices.h"

#include <algorithm>

namespace zd::rip {

Result<std::unique_ptr<scsi::Transport>> openImportTransport(core::Settings const& settings, scsi::DeviceEnvironment const& environment)
{
    auto transport = scsi::createTransport(settings, environment);
    // A transport that cannot be created is a Device error with code -1; a failure to open passes
    // the transport's own error on.
    if (!transport)
        return Error { ErrorKind::Device, core::langString(core::StringId::TransportCreationFailed), -1 };
    if (auto opened = transport->open(settings.cdReader, scsi::DeviceList::All); !opened)
        return opened.error();
    return transport;
}

ImportState::ImportState(std::unique_ptr<scsi::Transport> transport, DiscInfoCache cache)
    : m_transport(std::move(transport))
    , m_cache(std::move(cache))
    , m_names(freshDiscNames(0))
{
}

ImportState::~ImportState() = default;

std::vector<std::string> ImportState::deviceNames() const
{
    // Names come in the catalog's order, so their indices match selectedDevice and selectDevice.
    std::vector<std::string> names;
    for (auto const& device : m_transport->catalog().devices())
        names.push_back(scsi::displayName(device));
    return names;
}

int ImportState::selectedDevice() const { return m_transport->catalog().selectedIndex(); }

Status ImportState::selectDevice(int index)
{
    if (auto opened = m_transport->open(index, scsi::DeviceList::All); !opened) {
        // On failure the old disc is dropped and the open error's text becomes the
        // table-of-contents problem.
        clearDisc(opened.error().text);
        return opened;
    }
    refresh();
    return {};
}

void ImportState::clearDisc(std::string problem)
{
    m_names = freshDiscNames(0);
    m_tracks.clear();
    m_discToc = {};
    m_cacheDiscId = 0;
    m_tocProblem = std::move(problem);
}

void ImportState::refresh()
{
    // Clearing first means every early return below leaves an empty disc with only m_tocProblem
    // set.
    clearDisc({});
    auto lba = m_transport->readTocReply(scsi::TocAddressing::Lba);
    if (!lba) {
        m_tocProblem = lba.error().text;
        return;
    }
    auto msf = m_transport->readTocReply(scsi::TocAddressing::Msf);
    if (!msf) {
        m_tocProblem = msf.error().text;
        return;
    }
    // The disc ids are computed from the table of contents read with MSF addresses.
    disc::DiscToc disc = std::move(*msf);
    if (auto checked = disc::checkToc(disc); !checked) {
        m_tocProblem = checked.error().text;
        return;
    }
    // The track rows use the LBA table and the ids use the MSF table, so both must agree on the
    // track count and the lead-out.
    if (disc.tracks.size() != lba->tracks.size() || disc.leadOutLba != lba->leadOutLba) {
        m_tocProblem = "The drive reports the table of contents differently with logical and MSF addresses.";
        return;
    }

    m_tracks = importTracksFrom(*lba);
    m_discToc = std::move(disc);
    m_cacheDiscId = computeCacheDiscId(m_discToc);
    m_names = freshDiscNames(static_cast<int>(m_tracks.size()));
    // The names are sized to the track count before the cached info fills them.
    applyCachedInfo(m_names, m_cache.load(m_cacheDiscId, static_cast<int>(m_tracks.size())));
}

void ImportState::setTicked(int row, bool ticked)
{
    // Rows outside the table are ignored here and in setRowTitle.
    if (row >= 0 && static_cast<std::size_t>(row) < m_tracks.size())
        m_tracks[static_cast<std::size_t>(row)].ticked = ticked;
}

void ImportState::setRowTitle(int row, std::string title)
{
    if (row >= 0 && static_cast<std::size_t>(row) < m_names.rowTitles.size())
        m_names.rowTitles[static_cast<std::size_t>(row)] = std::move(title);
}

void ImportState::play(std::vector<int> const& rows)
{
    for (int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < m_tracks.size())
            (void)m_transport->playAudio(m_tracks[static_cast<std::size_t>(row)].startLba, m_tracks[static_cast<std::size_t>(row)].endLba);
    }
}

void ImportState::stop() { (void)m_transport->stop(); }

void ImportState::eject()
{
    (void)m_transport->eject();
    // Refreshing after the eject lets the state show the empty drive or its problem.
    refresh();
}

Status ImportState::applyCddbRead(ReadDecision const& decision)
{
    // The decision is applied with the current disc's cache id, so the names are stored under the
    // same id that refresh loads.
    return applyReadDecision(m_names, decision, m_cache, m_cacheDiscId);
}

Result<ExtractionPlan> ImportState::prepareExtraction()
{
    if (m_tracks.empty())
        return Error::invalid(core::langString(core::StringId::NoItemFoundInsertAudioCd));
    // Any playback is stopped before the plan is made.
    stop();

    ExtractionPlan plan;
    std::int32_t afterData = 0;
    for (auto const& track : m_tracks) {
        if (track.ticked && track.content == disc::TrackContent::Data)
            plan.dataRows.push_back(track.row);
        if (track.ticked && track.content == disc::TrackContent::Audio) {
            ImportJob job;
            job.row = track.row;
            job.startSector = track.startLba;
            job.endSector = track.endLba;
            // afterData holds the end of the latest data track before this one. An audio track
            // after a data track that ends at sector 20000 gets a floor of 20000.
            job.warmUpFloor = afterData;
            job.title = core::text::cutUtf8(m_names.rowTitles[static_cast<std::size_t>(track.row)], kImportTextLimit);
            job.artist = core::text::cutUtf8(m_names.artist, kImportTextLimit);
            job.album = core::text::cutUtf8(m_names.album, kImportTextLimit);
            plan.jobs.push_back(std::move(job));
        }
        // This runs for unticked data tracks too, so the floor counts every data track, not only
        // those that were selected.
        if (track.content == disc::TrackContent::Data)
            afterData = track.endLba;
    }
    bool const anyAudio = std::any_of(m_tracks.begin(), m_tracks.end(), [](ImportTrack const& t) { return t.content == disc::TrackContent::Audio; });
    // A disc of data tracks only: nothing to select, and the user should hear why.
    if (!anyAudio)
        return Error::invalid(core::langString(core::StringId::NoAudioCdFound) + " The disc holds data tracks only.");
    // The checks run in order: no tracks, no audio at all, nothing ticked, then only data ticked.
    if (plan.jobs.empty() && plan.dataRows.empty())
        return Error::invalid(core::langString(core::StringId::SelectAtLeastOneTrack));
    if (plan.jobs.empty())
        return Error::invalid(core::text::format("Track %02d is a data track: only audio tracks can be extracted.", plan.dataRows.front() + 1));
    return plan;
}

void ImportState::close()
{
    m_cancel.set();
    // The cancel is set first so that a worker watching m_cancel can end; this call blocks until
    // m_workerFinished is set.
    m_workerFinished.wait();
}

}
