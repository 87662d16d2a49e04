#pragma once

#include <string>

namespace zd::scsi {

// Where a device sits on the SCSI bus: host adapter, target id, logical unit.
struct ScsiAddress {
    int adapter { 0 };
    int target { 0 };
    int lun { 0 };
    bool operator==(ScsiAddress const&) const = default;
};

// How the transport reaches a device.
enum class DeviceKind {
    PassThrough, // SG_IO on a CD block device (/dev/srN)
    Bus,         // the SCSI generic driver (/dev/sgN)
    Emulated,    // the in-process drive that plays and records disc images
};

// One CD device found by the transport.
struct DeviceRecord {
    std::string vendor;   // INQUIRY bytes 8-15, space-padded as the device returns them
    std::string product;  // INQUIRY bytes 16-31
    std::string revision; // INQUIRY bytes 32-35
    ScsiAddress address;
    bool writer { false }; // mode page 2A byte 3 bit 0: writes CD-R
    std::string path;      // the device node; empty for the emulated drive
    DeviceKind kind { DeviceKind::PassThrough };
};

// vendor + product + "(%d:%d:%d)" of adapter, target and lun: how lists show a device.
std::string displayName(DeviceRecord const& device);
// "pass-through", "sg" or "emulated".
char const* kindName(DeviceKind kind);

}
