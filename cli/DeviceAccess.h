#pragma once

#include "core/base/Error.h"
#include "core/settings/Settings.h"
#include "scsi/identify/DetectDevices.h"

#include <optional>
#include <string>

namespace zd::cli {

// Which device a device command uses when --device is not given.
enum class DefaultDevice {
    Reader,   // nCDReader, as the import does
    Recorder, // the writer `recorder`, as the main window's Eject and Close commands do
};

// A transport opened on every CD device of the machine (the emulated drive included while
// ImageRecorder is set) with one of them selected.
struct OpenedDevice {
    scsi::DeviceEnvironment environment;
    std::unique_ptr<scsi::Transport> transport;

    scsi::DeviceRecord const& device() const { return *transport->selectedDevice(); }
    // For the emulated drive: why it holds no disc ("" when it holds one, or for other devices).
    std::string missingDiscReason() const;
    // The emulated drive's notes on its disc image, for the user to see (standard error).
    void printDiscNotes() const;
};

// Opens the device `index` of the device listing (zudevadud-cli devices); an index that names no
// device is an error. Without an index the default device is used.
Result<OpenedDevice> openDevice(core::Settings const& settings, std::optional<int> index, DefaultDevice fallback);

}
