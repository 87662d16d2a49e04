#pragma once

#include "core/base/Error.h"
#include "scsi/transport/CommandBlocks.h"
#include "scsi/transport/CommandResult.h"
#include "scsi/transport/DeviceCatalog.h"
#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/ModePage.h"
#include "scsi/transport/ScsiRequest.h"
#include "scsi/transport/TocReply.h"

#include <memory>
#include <span>
#include <string>

namespace zd::scsi {

// When a back end counts an audio or TOC read as done.
enum class ReadRule {
    // The read is sent again, up to RetryTimes attempts, while the system fails to carry it or
    // the device ends it with CHECK CONDITION and a sense key that is an error (a medium or
    // hardware error: anything but NO SENSE and RECOVERED ERROR). Any other delivered read
    // counts as done. Counting a failed read as read would turn a scratch into silence.
    WhileUndelivered,
    // One attempt; only good status counts.
    GoodStatusOnly,
};

// The SCSI transport: executes command blocks on the selected CD device. Which devices there are
// and which one is selected is the business of its device catalog, which the back end supplies;
// every command returns its whole outcome as a CommandResult (or a Result that says what
// failed), so nothing is left to fetch afterwards.
//
// The transport has no lock: one thread at a time may use it.
class Transport {
public:
    Transport(std::unique_ptr<DeviceCatalog> catalog, ReadRule readRule, TransportOptions options);
    virtual ~Transport();
    Transport(Transport const&) = delete;
    Transport& operator=(Transport const&) = delete;

    // Discovery and selection.
    DeviceCatalog const& catalog() const { return *m_catalog; }
    DeviceKind backEnd() const { return m_catalog->backEnd(); }
    DeviceRecord const* selectedDevice() const { return m_catalog->selectedDevice(); }
    // Enumerates the devices and selects `deviceIndex` of the list in use (0 when out of range).
    // Fails with the text of the reason when the devices cannot be listed.
    Status open(int deviceIndex, DeviceList list);
    // Opens another device of the list in use and makes it current; an error keeps the old
    // selection.
    Status selectDevice(int index);

    // Execution on the selected device, opened on first use.
    CommandResult execute(ScsiRequest const& request);
    // The reader operations.
    CommandResult eject();
    CommandResult stop();
    CommandResult playAudio(std::int32_t startLba, std::int32_t endLba);
    // Reads request.sectorCount audio sectors with the command of the reader type. An error
    // when the read does not count as done by the back end's rule; otherwise how the device
    // answered (a pass-through read that reached the device counts even with sense data).
    Result<CommandResult> readAudio(ReadAudioRequest const& request);
    // Clears the first 804 bytes of `buffer` and reads the table of contents into them, by the
    // same rule.
    Result<CommandResult> readToc(std::span<std::uint8_t> buffer, TocAddressing addressing);
    // READ TOC and a check of the reply; a drive that answered with sense data says so.
    Result<disc::DiscToc> readTocReply(TocAddressing addressing);
    // MODE SENSE(10) of one page of the selected device.
    Result<ModePage> readModePage(std::uint8_t page, int wantedLength);
    // Closes the selected device's node; the next command opens it again.
    void closeDevice();

    TransportOptions const& options() const { return m_options; }

private:
    // Opens the selected device unless it is open; the failure text when it cannot.
    Status ensureOpen();
    // Sends a read by the back end's rule: whether it counts as read, and its last outcome.
    struct ReadOutcome {
        bool done { false };
        CommandResult result;
    };
    ReadOutcome deliverRead(ScsiRequest const& request);

    std::unique_ptr<DeviceCatalog> m_catalog;
    ReadRule m_readRule;
    TransportOptions m_options;
    std::unique_ptr<DeviceChannel> m_channel;
};

}
