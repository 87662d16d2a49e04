#pragma once

#include "core/base/Error.h"
#include "scsi/transport/CommandBlocks.h"
#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/DeviceSystem.h"
#include "scsi/transport/DeviceRecord.h"
#include "scsi/transport/ModePage.h"
#include "scsi/transport/ScsiRequest.h"
#include "scsi/transport/Sense.h"
#include "scsi/transport/TocReply.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zd::scsi {

// Which list device indices refer to: every CD device, or only those that write CD-R.
enum class DeviceList { All, WritersOnly };

struct TransportOptions {
    // Attempts of a pass-through read or INQUIRY while the system fails to carry it (RetryTimes).
    int retryTimes { 5 };
    // The reader type (CDRomType) that chooses the audio read command.
    int readerType { 0 };
};

// A device that was found but could not be used, and why: shown by the device listing so that
// a drive missing from the lists is explained.
struct SkippedDevice {
    std::string path;
    std::string reason;
};

inline constexpr std::size_t kMaxDevices = 16;

// The SCSI transport: finds the CD devices of the machine, keeps the list of all of them and
// the list of writers, keeps one selected, and executes command blocks on it. Two back ends
// derive from it (SG_IO on the CD block devices, and the SCSI generic driver); both list the
// emulated drive after the real devices when they are given one.
//
// The transport has no lock: one thread at a time may use it.
class SCSIDriver98 {
public:
    SCSIDriver98(std::shared_ptr<DeviceSystem> system, std::shared_ptr<InProcessDevice> emulated, TransportOptions options);
    virtual ~SCSIDriver98();
    SCSIDriver98(SCSIDriver98 const&) = delete;
    SCSIDriver98& operator=(SCSIDriver98 const&) = delete;

    // The reader operations.
    virtual ScsiStatus eject();
    virtual ScsiStatus stop();
    virtual ScsiStatus playAudio(std::int32_t startLba, std::int32_t endLba);
    // Reads request.sectorCount audio sectors with the command of the reader type.
    virtual Status readAudio(ReadAudioRequest const& request);
    // Clears the first 804 bytes of `buffer` and reads the table of contents into them.
    virtual Status readToc(std::span<std::uint8_t> buffer, TocAddressing addressing);

    // The sense data of the last command that ended in CHECK CONDITION.
    SenseData getSense() const { return m_lastSense; }
    virtual ScsiStatus execute(ScsiRequest const& request);
    // Enumerates the devices and selects `deviceIndex` of the list in use (0 when out of range).
    // Fails with the text of the reason when the devices cannot be listed.
    virtual Status open(int deviceIndex, DeviceList list);
    // Makes another device of the list in use current; false keeps the old selection.
    virtual bool selectDevice(int index);

    // MODE SENSE(10) of one page of the selected device.
    Result<ModePage> readModePage(std::uint8_t page, int wantedLength);
    // READ TOC and a check of the reply; a drive that answered with sense data says so.
    Result<TocReply> readTocReply(TocAddressing addressing);
    // Closes the selected device's node; the next command opens it again.
    void closeDevice();

    std::vector<DeviceRecord> const& allDevices() const { return m_all; }
    std::vector<DeviceRecord> const& writers() const { return m_writers; }
    std::vector<DeviceRecord> const& devices() const { return m_list == DeviceList::WritersOnly ? m_writers : m_all; }
    std::vector<SkippedDevice> const& skippedDevices() const { return m_skipped; }
    int selectedIndex() const { return m_selected; }
    DeviceRecord const* selectedDevice() const;
    // Why the last command that failed without sense data failed.
    std::string const& lastFailure() const { return m_lastFailure; }
    TransportOptions const& options() const { return m_options; }

    virtual DeviceKind backEnd() const = 0;

protected:
    // Fills the lists through probeDevice and appendEmulatedDrive.
    virtual Status enumerate() = 0;
    // Submits a read command by the back end's rule; true when it counts as read.
    virtual bool deliverRead(ScsiRequest const& request) = 0;

    DeviceSystem& system() { return *m_system; }
    DeviceList listInUse() const { return m_list; }
    int retryTimes() const { return m_options.retryTimes < 1 ? 5 : m_options.retryTimes; }

    // Submits on a channel, validating the command block first.
    Submission submitOn(DeviceChannel& channel, ScsiRequest const& request);
    // Keeps the sense data or the failure text of a submission and maps it to a status.
    ScsiStatus judge(Submission const& submission);
    // Opens the selected device unless it is open; false with lastFailure() set when it cannot.
    bool ensureOpen();
    DeviceChannel* channel() { return m_channel.get(); }
    Submission const& lastSubmission() const { return m_lastSubmission; }
    void rememberSubmission(Submission const& submission) { m_lastSubmission = submission; }

    enum class InquiryRetry { WhileUndelivered, Once };
    // Identifies an open device (INQUIRY, mode page 2A) and appends it to the lists; a device that
    // does not answer is recorded as skipped.
    void probeDevice(DeviceChannel& channel, DeviceRecord record, InquiryRetry retry);
    // Lists the emulated drive, if there is one, at the given adapter number.
    void appendEmulatedDrive(int adapter);
    bool hasEmulatedDrive() const { return m_emulated != nullptr; }
    void skip(std::string path, std::string reason);

private:
    Result<std::unique_ptr<DeviceChannel>> openRecord(DeviceRecord const& record);
    Result<ModePage> readModePageOn(DeviceChannel& channel, std::uint8_t page, int wantedLength);

    std::shared_ptr<DeviceSystem> m_system;
    std::shared_ptr<InProcessDevice> m_emulated;
    TransportOptions m_options;
    std::vector<DeviceRecord> m_all;
    std::vector<DeviceRecord> m_writers;
    std::vector<SkippedDevice> m_skipped;
    DeviceList m_list { DeviceList::WritersOnly };
    int m_selected { 0 };
    std::unique_ptr<DeviceChannel> m_channel;
    SenseData m_lastSense;
    std::string m_lastFailure;
    Submission m_lastSubmission;
};

}
