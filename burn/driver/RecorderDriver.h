#pragma once

#include "burn/driver/BurnEvents.h"
#include "burn/driver/DiscInformation.h"
#include "burn/driver/SpeedTable.h"
#include "burn/driver/WriteParameters.h"
#include "core/base/Error.h"
#include "disc/CdLimits.h"
#include "disc/Msf.h"
#include "core/log/LogLine.h"
#include "core/strings/StringId.h"
#include "core/sync/Event.h"
#include "scsi/transport/CommandResult.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zd::disc {
class CdTextEncoder;
class DiscPlan;
}
namespace zd::scsi {
class Transport;
struct ScsiRequest;
struct SenseData;
}

namespace zd::burn {

// The track data a burn gives its driver.
struct DriverTrack {
    int frames { 0 };  // length in CD frames (bytes / 2352, rounded down)
    int pregap { disc::kPregapFrames }; // pause before the track in frames
    std::string title;  // CD-TEXT, UTF-8 (converted for the disc by the driver)
    std::string artist;
};

// What one burn asks of the driver, handed over whole when the disc is prepared.
struct BurnPlan {
    bool simulate { false };   // a test write: the laser stays off and the disc stays blank
    bool burnProof { false };  // buffer underrun protection
    bool checkBufferCapacity { false };
    bool writeCdText { false };
    BurnSpeed speed { BurnSpeed::X1 };
    std::vector<DriverTrack> tracks;
    std::string albumTitle;
    std::string albumArtist;
};

// What the driver learned from the disc while preparing it: where and how long the recorder's
// lead-in is, and how long its lead-out.
struct PreparedDisc {
    disc::Msf leadInStart;
    int leadInLength { 0 };
    int leadOutLength { 0 };
};

// Which way the tray moves.
enum class Tray { Eject, Load };

// How a driver waits while the recorder is busy. The real one sleeps on the cancel event, so a
// cancel ends the wait at once; tests put in one that only counts.
class DriverPauses {
public:
    virtual ~DriverPauses() = default;
    // Waits `length`; false when `cancel` is or becomes set meanwhile.
    virtual bool pause(std::chrono::milliseconds length, core::Event const& cancel) = 0;
};

// The recorder driver: turns a burn plan into the MMC command sequence of a disc-at-once audio
// CD. Two drivers derive from it: the session-at-once driver (the recorder makes lead-in,
// pre-gaps and lead-out from the cue sheet) and the raw-mode driver (every sector's sub-channel
// made here). The burn job calls prepareDisc with the plan, startDisc, writeSectors for the
// program area from LBA 0 upward, then finishDisc with the lead-out start, all on its worker
// thread. Each operation stops at the first failed step with an error whose text the user
// sees; a cancel comes back as an error of kind Cancelled, without text.
class RecorderDriver {
public:
    // Program-area writes carry at most this many frames; the first pre-gap goes in tens.
    static constexpr int kFramesPerWrite = 25;
    // The pause between two tries of a command the recorder is too busy for (a long write in
    // progress), and how many tries make the recorder count as hung: five minutes.
    static constexpr std::chrono::milliseconds kBusyPause { 100 };
    static constexpr int kBusyTries = 3000;
    // The pause between two readiness checks while the recorder closes the disc, and how many
    // checks it gets: ten minutes, far more than the slowest recorder needs for the lead-out.
    static constexpr std::chrono::milliseconds kReadyPause { 1000 };
    static constexpr int kReadyChecks = 600;

    explicit RecorderDriver(bool cdTextCapable = false);
    virtual ~RecorderDriver();
    RecorderDriver(RecorderDriver const&) = delete;
    RecorderDriver& operator=(RecorderDriver const&) = delete;

    void attach(scsi::Transport* transport) { m_transport = transport; }
    scsi::Transport* transport() const { return m_transport; }
    // Whether the recorder may write CD-TEXT, as its identification says.
    bool cdTextCapable() const { return m_cdTextCapable; }

    // Checks the plan, sets the speed, reads the disc and prepares what the later steps send.
    virtual Result<PreparedDisc> prepareDisc(BurnPlan plan, BurnEvents& events, core::Event const& cancel) = 0;
    virtual Status startDisc(BurnEvents& events, core::Event const& cancel) = 0;
    // Writes `length` bytes of CD audio (a whole number of 2352-byte frames) at `lba`. A command
    // the recorder rejects puts the sense line into the log of the events last given to
    // prepareDisc, startDisc or finishDisc.
    virtual Status writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel) = 0;
    // Closes the disc whose program area ends before `leadOutStart`.
    virtual Status finishDisc(int leadOutStart, BurnEvents& events, core::Event const& cancel) = 0;

    // The command operations the burn job and the main window use directly (virtual so that
    // tests can stand in for a recorder).
    enum class UnitState { Ready = 0, Failed = 1, NotReady = 2 };
    virtual UnitState testUnitReady();
    virtual Status moveTray(Tray tray);
    // READ DISC INFORMATION: whether the disc is blank, its capacity and its lead-in and lead-out.
    virtual Result<DiscInformation> readDiscInformation();

    // "MMC" or "RAW".
    virtual std::string name() const = 0;

    // Replaces the real waits (tests); null puts the real ones back. The object must outlive
    // the driver's use of it.
    void setPauses(DriverPauses* pauses);

protected:
    // How a command sent with sendWhileBusy ended.
    enum class Sent {
        Done,      // good status
        Failed,    // the transport failed or the device gave another status than CHECK CONDITION
        Rejected,  // CHECK CONDITION other than "long write in progress"; the sense line is logged
        Cancelled, // the cancel event was set while the recorder was busy
        Hung,      // still busy after kBusyTries tries; the sense line is logged
    };
    struct SendOutcome {
        Sent sent { Sent::Failed };
        scsi::CommandResult last; // the recorder's last answer
    };

    // Remembers the events of the running operation for the log lines of writeSectors.
    void useEvents(BurnEvents& events) { m_events = &events; }
    BurnEvents* events() const { return m_events; }
    bool pause(std::chrono::milliseconds length, core::Event const& cancel);
    // Where the disc formats' diagnostic texts go: the log of the running operation.
    core::LogSink* diagnostics() { return &m_layoutLog; }

    // Sends `request` until the recorder stops answering NOT READY / long write in progress
    // (04/07, 04/08), pausing kBusyPause between tries.
    SendOutcome sendWhileBusy(scsi::ScsiRequest const& request, core::Event const& cancel);
    // The error of a write that did not get through: a cancel, or the recorder's reason.
    static Error writeError(SendOutcome const& outcome);
    // A step that failed while the burn was being cancelled is a cancel; otherwise it fails with
    // the step's message.
    // A failed step: cancelled when the cancel is set, else `message` with the recorder's own
    // explanation of the last command it refused, when it gave one.
    Error stepError(core::Event const& cancel, core::StringId message) const;
    // The log line of a command the recorder rejected, to the events' log as an error line.
    void logSense(scsi::SenseData const& sense);

    // The first steps of both drivers' preparation: drops the last preparation, takes the plan
    // and checks its tracks.
    Status beginPreparation(BurnPlan plan, core::Event const& cancel);
    // Then the write speed of the plan (SpeedSelectionFailed when the recorder refuses it) and the disc
    // information (SessionInfoFailed), which gives the prepared disc.
    Status setSpeedAndReadDisc(core::Event const& cancel);
    BurnPlan const& plan() const { return m_plan; }
    PreparedDisc& prepared() { return m_prepared; }

    // The command operations of both drivers.
    bool setSpeed(int factor);
    // Reads mode page 5, applies `choice` and writes it back.
    bool setWriteParameters(WriteParameterChoice const& choice);
    // The laser power calibration; its result does not matter (not every recorder knows it).
    void sendOpc();
    // Asks for the incomplete track; some recorders expect it before a cue sheet.
    void readTrackInformation();

    // Drops what the previous burn prepared, so a failed preparation leaves nothing stale.
    virtual void resetPreparation();
    // Refuses a plan without tracks, with more than 99, or with a track of no frames.
    Status checkTracks() const;
    // The disc layout model of the plan (one audio track per plan track, no pauses) and, with
    // CD-TEXT, its items in block 0 (album and track titles and performers, ISO 8859-1) and the
    // encoded packs.
    enum class LayoutText { None, CdText };
    Status buildLayout(LayoutText text);
    disc::DiscPlan const* layout() const { return m_discPlan.get(); }
    disc::CdTextEncoder const* cdTextEncoder() const { return m_cdTextEncoder.get(); }

    // Polls TEST UNIT READY while the recorder reports NOT READY, calling `eachRound` before
    // each pause. Cancelled, or an error when the recorder stays not ready for kReadyChecks rounds.
    Status waitWhileNotReady(core::Event const& cancel, std::function<void()> const& eachRound);
    // SYNCHRONIZE CACHE: the recorder writes what it holds and closes the disc.
    Status synchronizeCache(core::Event const& cancel);
    // Ejects the disc; after a simulation loads it again for the real burn.
    void ejectAfterBurn();

    // One buffer of kFramesPerWrite silent frames.
    static std::uint8_t const* silence();

    scsi::Transport* m_transport { nullptr };

private:
    // Hands the layout's diagnostic texts to the log of the running operation.
    class EventsLog final : public core::LogSink {
    public:
        explicit EventsLog(RecorderDriver& driver) : m_driver(driver) { }
        void log(std::string_view text) override;

    private:
        RecorderDriver& m_driver;
    };

    bool m_cdTextCapable;
    BurnPlan m_plan;
    PreparedDisc m_prepared;
    BurnEvents* m_events { nullptr };
    std::string m_lastExplanation; // the recorder's words for the last command it refused
    DriverPauses* m_pauses { nullptr };
    EventsLog m_layoutLog { *this };
    std::unique_ptr<disc::DiscPlan> m_discPlan;
    std::unique_ptr<disc::CdTextEncoder> m_cdTextEncoder;
};

}
