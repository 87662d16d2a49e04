#pragma once

#include "core/base/Error.h"
#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/DeviceRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace zd::scsi {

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
