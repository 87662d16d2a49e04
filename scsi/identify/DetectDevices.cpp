/*
 * Builds the transport the settings choose and detects the recorders through it. The transport is
 * opened on writers only, the chosen writer index is brought into range, and the recorder driver
 * is chosen from the writer's product text. After that the status texts and the device report are
 * filled in. A failure before a writer is chosen returns early with no recorder, so succeeded() is
 * false.
 */
#include "scsi/identify/DetectDevices.h"

#include "core/strings/Language.h"
#include "scsi/identify/DeviceReport.h"
#include "scsi/sg/PassThroughTransport.h"
#include "scsi/sg/SgBusTransport.h"

namespace zd::scsi {

std::unique_ptr<Transport> createTransport(core::Settings const& settings, DeviceEnvironment const& environment)
{
    // Without a device system there is nothing to open, and detectDevices reports this as
    // TransportCreationFailed.
    if (!environment.system)
        return nullptr;
    TransportOptions options { settings.retryTimes, settings.cdRomType };
    if (settings.useAspiManager)
        return std::make_unique<SgBusTransport>(environment.system, environment.emulated, options);
    return std::make_unique<PassThroughTransport>(environment.system, environment.emulated, options);
}

DeviceDetection detectDevices(core::Settings& settings, DeviceEnvironment const& environment, std::filesystem::path const& deviceFile)
{
    DeviceDetection detection;
    detection.transport = createTransport(settings, environment);
    if (!detection.transport) {
        detection.messages.push_back(core::langString(core::StringId::TransportCreationFailed));
        return detection;
    }

    // A negative choice opens the first writer instead.
    if (settings.recorder < 0)
        settings.recorder = 0;
    auto opened = detection.transport->open(settings.recorder, DeviceList::WritersOnly);
    if (!opened)
        detection.messages.push_back(opened.error().text);
    auto const& writers = detection.transport->catalog().writers();
    // The totals pane reads zero even when no writer is found.
    detection.statusTotals = core::langFormat(core::StringId::LayoutTotals, 0, 0, 0);
    if (!opened || writers.empty()) {
        detection.statusDevice = core::langString(core::StringId::NoCdWriterFound);
        return detection;
    }

    core::clampDeviceChoice(settings, static_cast<int>(writers.size()));
    for (auto const& writer : writers)
        detection.deviceList.push_back(displayName(writer));

    auto const& recorder = writers[static_cast<std::size_t>(settings.recorder)];
    detection.recorder = chooseRecorderDriver(settings.driver, recorder.product);
    // The model lists know real recorders only. The emulated recorder is in none of them, yet it
    // records CD-TEXT: under Auto Detect its capability comes from what it is.
    if (recorder.kind == DeviceKind::Emulated && settings.driver == core::DriverChoice::AutoDetect)
        detection.recorder->cdTextCapable = true;

    detection.statusDevice = core::langFormat(core::StringId::DeviceStatus, recorder.vendor.c_str(), recorder.product.c_str());
    // The report is written only once a writer has been chosen, and its failure does not undo the
    // detection.
    detection.reportWritten = writeDeviceReport(deviceFile, writers, settings.recorder, settings.driver);
    return detection;
}

}
