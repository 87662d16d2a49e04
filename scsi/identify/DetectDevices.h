#pragma once

#include "core/base/Error.h"
#include "core/settings/Settings.h"
#include "scsi/identify/RecorderIdentification.h"
#include "scsi/transport/Transport.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zd::scsi {

// What the transport is built from: the machine's devices, and a device that lives in this
// process (none when the caller has none). Whoever assembles the devices (the application, the
// command line, a test) fills it; detection only uses what it is given.
struct DeviceEnvironment {
    std::shared_ptr<DeviceSystem> system;
    std::shared_ptr<InProcessDevice> emulated;
};

// The transport the settings choose: the SCSI generic driver when UseASPIManager is set, SG_IO
// on the CD block devices otherwise. Reads use RetryTimes and the reader type CDRomType.
std::unique_ptr<Transport> createTransport(core::Settings const& settings, DeviceEnvironment const& environment);

// The outcome of the device detection: the transport and the choice of recorder driver when a
// recorder was found, the display strings of the writers, the two status bar texts, and the messages to show
// the user (in order).
struct DeviceDetection {
    std::unique_ptr<Transport> transport;
    std::optional<RecorderChoice> recorder;
    std::vector<std::string> deviceList;
    std::string statusDevice; // status bar pane 0
    std::string statusTotals; // status bar pane 1
    std::vector<std::string> messages;
    Status reportWritten;

    bool succeeded() const { return recorder.has_value(); }
};

// Builds the transport and the recorder driver from the settings: opens the transport on the
// writer `recorder`, clamps `recorder` into range (in `settings`), chooses the
// driver, fills the status texts and writes `deviceFile`. The caller drops any earlier detection
// first, so that its device nodes are closed.
DeviceDetection detectDevices(core::Settings& settings, DeviceEnvironment const& environment, std::filesystem::path const& deviceFile);

}
