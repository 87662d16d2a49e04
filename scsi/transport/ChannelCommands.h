#pragma once

#include "core/base/Error.h"
#include "scsi/transport/CommandResult.h"
#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/ModePage.h"

#include <cstdint>
#include <string>

namespace zd::scsi {

// The steps of executing a command on an open device, shared by the device discovery (which
// probes devices it has just opened) and the transport (which runs commands on the selected one).

// Hands `request` to the channel after checking the length of its command block.
Submission submitOn(DeviceChannel& channel, ScsiRequest const& request);

// What a submission means: good status, CHECK CONDITION with its sense data, or a failure (not
// carried, or any other status byte) with its text.
CommandResult judge(Submission const& submission);

// MODE SENSE(10) of one page on an open device.
Result<ModePage> readModePageOn(DeviceChannel& channel, std::uint8_t page, int wantedLength);

// A device error "what: reason" for a command that did not end well.
Error commandError(std::string const& what, CommandResult const& result);

}
