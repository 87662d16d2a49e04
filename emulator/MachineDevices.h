#pragma once

#include "core/settings/Settings.h"
#include "scsi/identify/DetectDevices.h"

namespace zd::emulator {

// The devices of this Linux machine, with the emulated drive that the settings ask for
// (ImageRecorder) playing ImageDisc, or holding a blank disc when no image is named.
scsi::DeviceEnvironment machineDevices(core::Settings const& settings);

}
