#pragma once

#include "core/base/Error.h"
#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/DeviceRecord.h"
#include "scsi/transport/DeviceSystem.h"

#include <memory>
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

    int attempts() const { return retryTimes < 1 ? 5 : retryTimes; }
};

// A device that was found but could not be used, and why: shown by the device listing so that
// a drive missing from the lists is explained.
struct SkippedDevice {
    std::string path;
    std::string reason;
};

inline constexpr std::size_t kMaxDevices = 16;

// Device discovery and selection: finds the CD devices of the machine, keeps the list of all of
// them and the list of writers with the devices it had to skip, and which device of the list in
// use is selected. Each back end derives from it with its own way of finding devices; both list
// the emulated drive after the real devices when they are given one. Executing commands is the
// transport's part.
class DeviceCatalog {
public:
    DeviceCatalog(std::shared_ptr<DeviceSystem> system, std::shared_ptr<InProcessDevice> emulated, TransportOptions options);
    virtual ~DeviceCatalog();
    DeviceCatalog(DeviceCatalog const&) = delete;
    DeviceCatalog& operator=(DeviceCatalog const&) = delete;

    // Enumerates the devices afresh and selects `deviceIndex` of `list` (0 when out of range).
    // Fails with the text of the reason when the devices cannot be listed.
    Status discover(int deviceIndex, DeviceList list);
    // Opens device `index` of the list in use: its node read-write, else read-only, or the
    // emulated drive.
    Result<std::unique_ptr<DeviceChannel>> connect(int index) const;
    // Makes device `index` of the list in use the selected one; false when there is no such device.
    bool select(int index);

    std::vector<DeviceRecord> const& allDevices() const { return m_all; }
    std::vector<DeviceRecord> const& writers() const { return m_writers; }
    std::vector<DeviceRecord> const& devices() const { return m_list == DeviceList::WritersOnly ? m_writers : m_all; }
    std::vector<SkippedDevice> const& skippedDevices() const { return m_skipped; }
    int selectedIndex() const { return m_selected; }
    DeviceRecord const* selectedDevice() const;

    virtual DeviceKind backEnd() const = 0;

protected:
    // Fills the lists through probeDevice and appendEmulatedDrive.
    virtual Status enumerate() = 0;

    DeviceSystem& system() { return *m_system; }
    DeviceList listInUse() const { return m_list; }
    int retryTimes() const { return m_options.attempts(); }

    enum class InquiryRetry { WhileUndelivered, Once };
    // Identifies an open device (INQUIRY, mode page 2A) and appends it to the lists; a device that
    // does not answer is recorded as skipped.
    void probeDevice(DeviceChannel& channel, DeviceRecord record, InquiryRetry retry);
    // Lists the emulated drive, if there is one, at the given adapter number.
    void appendEmulatedDrive(int adapter);
    bool hasEmulatedDrive() const { return m_emulated != nullptr; }
    void skip(std::string path, std::string reason);

private:
    std::shared_ptr<DeviceSystem> m_system;
    std::shared_ptr<InProcessDevice> m_emulated;
    TransportOptions m_options;
    std::vector<DeviceRecord> m_all;
    std::vector<DeviceRecord> m_writers;
    std::vector<SkippedDevice> m_skipped;
    DeviceList m_list { DeviceList::WritersOnly };
    int m_selected { 0 };
};

}
