#pragma once

#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/ScsiRequest.h"

#include <array>
#include <cstdint>

#include <scsi/sg.h>

namespace zd::scsi {

// Sense bytes asked of the system for each command.
inline constexpr int kSgSenseLength = 14;

// One SG_IO request with the command block and sense buffer its header points to. Built by a
// pure function so tests can check every field the kernel reads; the ioctl is a thin layer.
struct SgIoCommand {
    sg_io_hdr_t header {};
    std::array<std::uint8_t, 16> cdb {};
    std::array<std::uint8_t, kSgSenseLength> sense {};

    SgIoCommand() = default;
    SgIoCommand(SgIoCommand const&) = delete; // the header points into this object
    SgIoCommand& operator=(SgIoCommand const&) = delete;
};

// Fills `command` for `request`: interface 'S', the direction of the data phase, the command
// block, the data buffer, room for 14 sense bytes, the time-out in milliseconds.
void prepareSgIo(SgIoCommand& command, ScsiRequest const& request);

// What the system made of the request: `ioctlResult` and `error` are the ioctl's return value and
// errno. A failed call, a host adapter error or a time-out means the command was not carried.
Submission interpretSgIo(SgIoCommand const& command, int ioctlResult, int error);

// Sends `request` on an open device node with SG_IO.
Submission submitSgIo(int fd, ScsiRequest const& request);

}
