#pragma once

#include "burn/driver/BurnEvents.h"
#include "burn/driver/WriteParameters.h"
#include "core/base/Error.h"
#include "disc/Msf.h"
#include "core/log/LogLine.h"
#include "core/sync/Event.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zd::disc {
class CdTextEncoder;
class Toc;
}
namespace zd::scsi {
class SCSIDriver98;
struct ScsiRequest;
struct SenseData;
}

namespace zd::burn {

// The track data a burn gives its driver.
struct DriverTrack {
    int frames { 0 };  // length in CD frames (bytes / 2352, rounded down)
    int pregap { 150 }; // pause before the track in frames
    std::string title;  // CD-TEXT, UTF-8 (converted for the disc by the driver)
    std::string artist;
};

// How a driver waits while the recorder is busy. The real one sleeps on the cancel event, so a
// cancel ends the wait at once; tests put in one that only counts.
class DriverPauses {
public:
    virtual ~DriverPauses() = default;
    // Waits `length`; false when `cancel` is or becomes set meanwhile.
    virtual bool pause(std::chrono::milliseconds length, core::Event const& cancel) = 0;
};

// The recorder driver: turns a prepared burn into the MMC command sequence of a disc-at-once
// audio CD. Two drivers derive from it: the session-at-once driver (the recorder makes lead-in,
// pre-gaps and lead-out from the cue sheet) and the raw-mode driver (every sector's sub-channel
// made here). The burn job fills the job fields and calls prepareDisc, startDisc, writeSectors
// for the program area from LBA 0 upward, then finishDisc, all on its worker thread. Each
// operation returns false at the first failed step, leaving the message text in `errorText`
// (none for a cancel).
class BaseDriver {
public:
    static constexpr int kMaxTracks = 99;
    // Program-area writes carry at most this many frames; the first pre-gap goes in tens.
    static constexpr int kFramesPerWrite = 25;
    static constexpr int kAudioFrameBytes = 2352;
    // The pause between two tries of a command the recorder is too busy for (a long write in
    // progress), and how many tries make the recorder count as hung: five minutes.
    static constexpr std::chrono::milliseconds kBusyPause { 100 };
    static constexpr int kBusyTries = 3000;
    // The pause between two readiness checks while the recorder closes the disc, and how many
    // checks it gets: ten minutes, far more than the slowest recorder needs for the lead-out.
    static constexpr std::chrono::milliseconds kReadyPause { 1000 };
    static constexpr int kReadyChecks = 600;

    BaseDriver();
    virtual ~BaseDriver();
    BaseDriver(BaseDriver const&) = delete;
    BaseDriver& operator=(BaseDriver const&) = delete;

    void attach(scsi::SCSIDriver98* transport) { m_transport = transport; }
    scsi::SCSIDriver98* transport() const { return m_transport; }

    virtual bool prepareDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel) = 0;
    virtual bool startDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel) = 0;
    // Writes `length` bytes of CD audio (a whole number of 2352-byte frames) at `lba`. A command
    // the recorder rejects puts the sense line into the log of the events last given to
    // prepareDisc, startDisc or finishDisc.
    virtual bool writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel) = 0;
    virtual bool finishDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel) = 0;

    // The command operations the burn job and the main window use directly (virtual so that
    // tests can stand in for a recorder).
    enum class UnitState { Ready = 0, Failed = 1, NotReady = 2 };
    virtual UnitState testUnitReady();
    virtual bool loadOrEject(bool eject);
    // READ DISC INFORMATION: whether the disc is blank and its capacity in frames (the last
    // possible lead-out start, 0 when the disc does not say).
    virtual bool checkBlankDisc(bool& blank, int& capacityFrames);

    // "MMC" or "RAW".
    virtual std::string name() const = 0;

    // Replaces the real waits (tests); null puts the real ones back. The object must outlive
    // the driver's use of it.
    void setPauses(DriverPauses* pauses);

    // The job, filled by the burn job before prepareDisc.
    bool simulate { false };
    bool burnProof { false };
    bool checkBufferCapacity { false };
    bool writeCdText { false };
    int speedIndex { 0 }; // BurnSpeed: 0-5 into 1, 2, 4, 8, 12, maximum
    std::vector<DriverTrack> tracks;
    std::string albumTitle;
    std::string albumArtist;
    bool cdTextCapable { false };

    // What the driver learns from the disc and the burn.
    disc::Msf leadInStart;
    int leadOutStart { 0 }; // set by the burn job once the last block is written
    int leadInLength { 0 };
    int leadOutLength { 0 };
    int startLba { 0 };

protected:
    // How a command sent with sendWhileBusy ended.
    enum class Sent {
        Done,      // good status
        Failed,    // the transport failed or the device gave another status than CHECK CONDITION
        Rejected,  // CHECK CONDITION other than "long write in progress"; the sense line is logged
        Cancelled, // the cancel event was set while the recorder was busy
        Hung,      // still busy after kBusyTries tries; the sense line is logged
    };

    // Remembers the events of the running operation for the log lines of writeSectors.
    void useEvents(BurnEvents& events) { m_events = &events; }
    BurnEvents* events() const { return m_events; }
    bool pause(std::chrono::milliseconds length, core::Event const& cancel);
    // Where the disc formats' diagnostic texts go: the log of the running operation.
    core::LogSink* diagnostics() { return &m_layoutLog; }

    // Sends `request` until the recorder stops answering NOT READY / long write in progress
    // (04/07, 04/08), pausing kBusyPause between tries.
    Sent sendWhileBusy(scsi::ScsiRequest const& request, core::Event const& cancel);
    // The log line of a command the recorder rejected, to the events' log as an error line.
    void logSense(scsi::SenseData const& sense);

    // The first steps of both drivers' preparation: the write speed of speedIndex (message 109
    // when the recorder refuses it) and the disc information (message 110).
    bool setSpeedAndReadDisc(std::string& errorText, core::Event const& cancel);

    // The command operations of both drivers.
    bool setSpeed(int factor);
    // Reads the disc information into leadInStart, leadInLength and leadOutLength.
    bool readDiscInformation();
    // Reads mode page 5, applies `choice` and writes it back.
    bool setWriteParameters(WriteParameterChoice const& choice);
    // The laser power calibration; its result does not matter (not every recorder knows it).
    void sendOpc();
    // Asks for the incomplete track; some recorders expect it before a cue sheet.
    void readTrackInformation();

    // Drops what the previous burn prepared, so a failed preparation leaves nothing stale.
    virtual void resetPreparation();
    // Refuses a job without tracks, with more than 99, or with a track of no frames.
    bool checkTracks(std::string& errorText) const;
    // The disc layout model of the job (one audio track per job track, no pauses) and, with
    // CD-TEXT, its items in block 0 (album and track titles and performers, ISO 8859-1) and the
    // encoded packs.
    enum class LayoutText { None, CdText };
    Status buildLayout(LayoutText text);
    disc::Toc const* layout() const { return m_toc.get(); }
    disc::CdTextEncoder const* cdTextEncoder() const { return m_cdTextEncoder.get(); }

    // Polls TEST UNIT READY while the recorder reports NOT READY, calling `eachRound` before
    // each pause. False when cancelled (no text) or when the recorder stays not ready for
    // kReadyChecks rounds (with a text).
    bool waitWhileNotReady(std::string& errorText, core::Event const& cancel, std::function<void()> const& eachRound);
    // SYNCHRONIZE CACHE: the recorder writes what it holds and closes the disc.
    bool synchronizeCache(std::string& errorText, core::Event const& cancel);
    // Ejects the disc; after a simulation loads it again for the real burn.
    void ejectAfterBurn();

    // One buffer of kFramesPerWrite silent frames.
    static std::uint8_t const* silence();

    scsi::SCSIDriver98* m_transport { nullptr };

private:
    // Hands the layout's diagnostic texts to the log of the running operation.
    class EventsLog final : public core::LogSink {
    public:
        explicit EventsLog(BaseDriver& driver) : m_driver(driver) { }
        void log(std::string_view text) override;

    private:
        BaseDriver& m_driver;
    };

    BurnEvents* m_events { nullptr };
    DriverPauses* m_pauses { nullptr };
    EventsLog m_layoutLog { *this };
    std::unique_ptr<disc::Toc> m_toc;
    std::unique_ptr<disc::CdTextEncoder> m_cdTextEncoder;
};

}
