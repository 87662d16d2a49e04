#pragma once

#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/DeviceSystem.h"

#include <filesystem>

namespace zd::scsi {

// The CD devices of this Linux machine: /dev/srN for the pass-through transport, /dev/sgN (with
// the address and type from sysfs, or from the sg driver itself) for the bus transport.
class LinuxDeviceSystem final : public DeviceSystem {
public:
    LinuxDeviceSystem() = default;
    // For tests: other folders in place of /dev and /sys/class/scsi_generic.
    LinuxDeviceSystem(std::filesystem::path devDir, std::filesystem::path sgClassDir);

    std::vector<std::string> cdBlockDevices() override;
    Result<std::vector<BusNode>> busNodes() override;
    Result<std::unique_ptr<DeviceChannel>> open(std::string const& path, Access access) override;

private:
    std::filesystem::path m_devDir { "/dev" };
    std::filesystem::path m_sgClassDir { "/sys/class/scsi_generic" };
};

// The number after `prefix` in a device name ("sr3" -> 3), or -1 when the name is not of that
// form.
int deviceNumber(std::string_view name, std::string_view prefix);

// Why a device node could not be opened, from the system's error: for a lack of permission it
// also names the node's group (usually cdrom) whose members may open it, so the user knows the
// remedy.
std::string openFailureText(std::string const& path, int error);

// "H:C:T:L" as sysfs names a SCSI device; false when the text is not of that form.
bool parseScsiAddressName(std::string_view name, BusNode& node);

}
