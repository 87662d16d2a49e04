#pragma once

#include "burn/driver/BurnEvents.h"
#include "core/disc/Msf.h"
#include "core/sync/Event.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zd {

class SCSIDriver98;

// The track data a burn gives its driver.
struct DriverTrack {
    int frames { 0 };  // length in CD frames (bytes / 2352, rounded down)
    int pregap { 150 }; // pause before the track in frames
    std::string title;  // CD-TEXT, UTF-8 (converted for the disc by the driver)
    std::string artist;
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

    virtual ~BaseDriver() = default;

    void attach(SCSIDriver98* transport) { m_transport = transport; }
    SCSIDriver98* transport() const { return m_transport; }

    virtual bool prepareDisc(BurnEvents& events, std::string& errorText, Event const& cancel) = 0;
    virtual bool startDisc(BurnEvents& events, std::string& errorText, Event const& cancel) = 0;
    // Writes `length` bytes of CD audio (a whole number of 2352-byte frames) at `lba`.
    virtual bool writeSectors(int lba, std::uint8_t const* data, std::size_t length, Event const& cancel) = 0;
    virtual bool finishDisc(BurnEvents& events, std::string& errorText, Event const& cancel) = 0;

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
    Msf leadInStart;
    int leadOutStart { 0 }; // set by the burn job once the last block is written
    int leadInLength { 0 };
    int leadOutLength { 0 };
    int startLba { 0 };

protected:
    SCSIDriver98* m_transport { nullptr };
};

}
