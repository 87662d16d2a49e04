#pragma once

#include "core/base/Error.h"
#include "core/sync/Event.h"
#include "rip/cache/DiscInfoCache.h"
#include "rip/cache/DiscNames.h"
#include "rip/import/ImportJob.h"
#include "rip/import/ImportTracks.h"
#include "disc/toc/DiscToc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zd::core {
struct Settings;
}
namespace zd::scsi {
class Transport;
struct DeviceEnvironment;
}

namespace zd::rip {

// The transport of an import: the back end the settings choose, opened on every CD device (not
// only the writers) with the device nCDReader selected. Fails with TransportCreationFailed when no transport
// can be made, or with the reason the devices cannot be listed.
Result<std::unique_ptr<scsi::Transport>> openImportTransport(core::Settings const& settings, scsi::DeviceEnvironment const& environment);

// The ticked tracks to extract, and the ticked data tracks left out.
struct ExtractionPlan {
    std::vector<ImportJob> jobs;
    std::vector<int> dataRows;
};

// The state of the import dialog without its windows: the reader's transport, the disc's two
// tables of contents turned into track rows and disc ids, the names of the disc and its tracks,
// and the events that a CDDB exchange and closing share. Used from one thread; an extraction
// borrows the transport while the dialog waits.
class ImportState {
public:
    ImportState(std::unique_ptr<scsi::Transport> transport, DiscInfoCache cache);
    ~ImportState();
    ImportState(ImportState const&) = delete;
    ImportState& operator=(ImportState const&) = delete;

    // The device list: vendor + product + "(%d:%d:%d)" of each CD device.
    std::vector<std::string> deviceNames() const;
    int selectedDevice() const;
    // Opens the transport again with `index` selected and refreshes. The caller keeps the index as
    // nCDReader whether or not this succeeds.
    Status selectDevice(int index);

    // Reads both tables of contents and fills the rows afresh, with titles from the cache when it
    // is on. A table that cannot be read leaves the list empty; tocProblem() says why.
    void refresh();

    std::vector<ImportTrack> const& tracks() const { return m_tracks; }
    DiscNames const& names() const { return m_names; }
    std::string const& tocProblem() const { return m_tocProblem; }
    // The table of contents the CDDB disc id is computed from (empty while the list is).
    disc::DiscToc const& discToc() const { return m_discToc; }
    std::uint32_t cacheDiscId() const { return m_cacheDiscId; }
    DiscInfoCache const& cache() const { return m_cache; }

    void setTicked(int row, bool ticked);
    // The Title column, as the user edits it.
    void setRowTitle(int row, std::string title);
    // NoAudioCdFound, NoTracksSelected or SelectedTracksTotals for the status text.
    std::string selectionTotals() const { return selectionTotalsText(m_tracks); }

    // Plays each of the rows in order through the drive's own output (the last one is what plays).
    void play(std::vector<int> const& rows);
    void stop();
    // Opens the tray, then refreshes.
    void eject();

    // Applies what a CDDB read found to the rows and the disc names, and stores it in the cache.
    Status applyCddbRead(ReadDecision const& decision);

    // The Extract button's checks and jobs: NoItemFoundInsertAudioCd for an empty list; stops audio play; one job
    // per ticked audio row in row order, or SelectAtLeastOneTrack when no row is ticked. Ticked data tracks
    // are left out; with nothing but data tracks ticked there is nothing to extract.
    Result<ExtractionPlan> prepareExtraction();

    scsi::Transport& transport() { return *m_transport; }

    // The cancel event of a CDDB exchange and the event its worker sets when it has ended.
    core::Event& cancelEvent() { return m_cancel; }
    core::Event& workerFinished() { return m_workerFinished; }
    // Closing: signals cancel and waits until the worker has ended (a cancelled exchange ends at
    // once).
    void close();

private:
    void clearDisc(std::string problem);

    std::unique_ptr<scsi::Transport> m_transport;
    DiscInfoCache m_cache;
    std::vector<ImportTrack> m_tracks;
    DiscNames m_names;
    disc::DiscToc m_discToc;
    std::uint32_t m_cacheDiscId { 0 };
    std::string m_tocProblem;
    core::Event m_cancel;
    core::Event m_workerFinished { core::Event::Initially::Set };
};

}
