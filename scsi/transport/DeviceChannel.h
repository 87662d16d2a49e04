#pragma once

#include "core/base/Error.h"
#include "scsi/transport/DeviceRecord.h"
#include "scsi/transport/ScsiRequest.h"
#include "scsi/transport/Sense.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zd {

// SCSI status bytes (SAM).
namespace scsi {
inline constexpr std::uint8_t kStatusGood = 0x00;
inline constexpr std::uint8_t kStatusCheckCondition = 0x02;
inline constexpr std::uint8_t kStatusBusy = 0x08;
}

// What became of one request handed to the system. `delivered` is false when the system itself
// failed to carry the command (the call failed, the device vanished, the command timed out);
// then `failure` says why. A delivered command has the device's status byte, its sense data
// when that status is CHECK CONDITION, and the number of data bytes actually moved.
struct Submission {
    bool delivered { false };
    std::uint8_t status { scsi::kStatusGood };
    SenseData sense;
    std::size_t transferred { 0 };
    std::string failure;

    static Submission failed(std::string why)
    {
        Submission submission;
        submission.failure = std::move(why);
        return submission;
    }
};

// One open device: a device node or the emulated drive. Closing is destruction.
class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;
    // Hands one command to the device and waits for its end.
    virtual Submission submit(ScsiRequest const& request) = 0;
    // The device's SCSI address as the system reports it.
    virtual Result<ScsiAddress> address() = 0;
};

enum class Access { ReadWrite, ReadOnly };

// A device node of the SCSI generic driver with the address and peripheral type the driver
// reports for it.
struct BusNode {
    std::string path;
    ScsiAddress address;
    int channel { 0 };
    int deviceType { 0 };
};

// A device that lives in this process (the emulated drive): the transport lists it after the
// devices of the machine and reaches it without the system.
class InProcessDevice {
public:
    virtual ~InProcessDevice() = default;
    virtual std::unique_ptr<DeviceChannel> connect() = 0;
};

// The machine's side of the transport: which CD device nodes exist and how to open one. The
// Linux implementation looks at /dev; tests put emulated drives behind node names.
class DeviceSystem {
public:
    virtual ~DeviceSystem() = default;
    // The CD block devices (/dev/srN) in number order.
    virtual std::vector<std::string> cdBlockDevices() = 0;
    // Every node of the SCSI generic driver; an error when the driver is not there at all.
    virtual Result<std::vector<BusNode>> busNodes() = 0;
    virtual Result<std::unique_ptr<DeviceChannel>> open(std::string const& path, Access access) = 0;
};

}
