#include "emulator/MachineDevices.h"
#include "cli/Args.h"
#include "core/app/Application.h"
#include "core/text/Json.h"
#include "core/text/Text.h"
#include "emulator/EmulatedDrive.h"
#include "scsi/identify/DetectDevices.h"

#include <iostream>

namespace zd::cli {

namespace {

char const* backEndText(DeviceKind kind)
{
    return kind == DeviceKind::Bus ? "SCSI generic driver (/dev/sg*)" : "SG_IO on the CD drives (/dev/sr0 to /dev/sr7)";
}

struct Row {
    DeviceRecord const* device;
    RecorderModelMatch autoDetect;
    bool recorder;
};

std::string autoDetectName(RecorderModelMatch match)
{
    return driverChoiceName(match.list == ModelList::Raw ? DriverChoice::MmcRaw : DriverChoice::Mmc);
}

std::string emulatedDiscText(EmulatedDrive const& drive, Settings const& settings)
{
    if (drive.hasDisc())
        return settings.imageDisc;
    if (auto error = drive.discError())
        return "none (" + error->text + ")";
    return "none (ImageDisc is empty)";
}

void printJson(std::vector<Row> const& rows, DeviceDetection const& detection, Settings const& settings,
    EmulatedDrive const* emulated, std::filesystem::path const& deviceFile)
{
    auto const& transport = *detection.transport;
    std::cout << "{\n  \"backEnd\": " << json::quote(kindName(transport.backEnd())) << ",\n  \"devices\": [";
    char const* separator = "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto const& d = *rows[i].device;
        std::cout << separator << "    { \"index\": " << i << ", \"name\": " << json::quote(displayName(d))
                  << ", \"vendor\": " << json::quote(d.vendor) << ", \"product\": " << json::quote(d.product)
                  << ", \"revision\": " << json::quote(d.revision)
                  << text::format(", \"address\": [%d, %d, %d]", d.address.adapter, d.address.target, d.address.lun)
                  << ", \"path\": " << json::quote(d.path) << ", \"kind\": " << json::quote(kindName(d.kind))
                  << ", \"writer\": " << (d.writer ? "true" : "false")
                  << ", \"autoDetect\": " << json::quote(autoDetectName(rows[i].autoDetect))
                  << ", \"cdText\": " << (rows[i].autoDetect.cdText ? "true" : "false")
                  << ", \"recorder\": " << (rows[i].recorder ? "true" : "false") << " }";
        separator = ",\n";
    }
    std::cout << "\n  ],\n  \"skipped\": [";
    separator = "\n";
    for (auto const& skipped : transport.skippedDevices()) {
        std::cout << separator << "    { \"path\": " << json::quote(skipped.path) << ", \"reason\": " << json::quote(skipped.reason) << " }";
        separator = ",\n";
    }
    std::cout << "\n  ],\n  \"messages\": [";
    separator = "";
    for (auto const& message : detection.messages) {
        std::cout << separator << json::quote(message);
        separator = ", ";
    }
    std::cout << "],\n  \"status\": " << json::quote(detection.statusDevice);
    if (detection.succeeded()) {
        std::cout << ",\n  \"recorder\": " << settings.recorder << ",\n  \"driver\": " << json::quote(driverChoiceName(static_cast<DriverChoice>(settings.driver)))
                  << ",\n  \"recorderDriver\": " << json::quote(detection.driver->name())
                  << ",\n  \"recorderCdText\": " << (detection.driver->cdTextCapable ? "true" : "false")
                  << ",\n  \"deviceFile\": " << json::quote(deviceFile.string());
    }
    if (emulated)
        std::cout << ",\n  \"emulatedDisc\": " << json::quote(emulatedDiscText(*emulated, settings));
    std::cout << "\n}\n";
}

void printText(std::vector<Row> const& rows, DeviceDetection const& detection, Settings const& settings,
    EmulatedDrive const* emulated, std::filesystem::path const& deviceFile)
{
    auto const& transport = *detection.transport;
    std::cout << "Back end: " << backEndText(transport.backEnd()) << '\n';
    if (!rows.empty()) {
        std::cout << text::format("  %-2s %-40s %-6s %-12s %-22s %s\n", "#", "Device", "Writer", "Reached by", "Auto Detect", "CD-TEXT");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto const& d = *rows[i].device;
            std::string reached = d.kind == DeviceKind::Emulated ? "emulated" : d.path;
            std::cout << text::format("%c %-2zu %-40s %-6s %-12s %-22s %s\n", rows[i].recorder ? '*' : ' ', i,
                displayName(d).c_str(), d.writer ? "yes" : "no", reached.c_str(), autoDetectName(rows[i].autoDetect).c_str(),
                rows[i].autoDetect.cdText ? "yes" : "no");
        }
    }
    for (auto const& skipped : transport.skippedDevices())
        std::cout << "Skipped " << skipped.path << ": " << skipped.reason << '\n';
    for (auto const& message : detection.messages)
        std::cout << message << '\n';
    std::cout << detection.statusDevice << '\n';
    if (detection.succeeded()) {
        std::cout << text::format("Recorder: writer %d (marked *), driver choice %s: %s driver, CD-TEXT %s\n", settings.recorder,
            driverChoiceName(static_cast<DriverChoice>(settings.driver)).c_str(), detection.driver->name(),
            detection.driver->cdTextCapable ? "supported" : "not supported");
        if (detection.reportWritten)
            std::cout << "Device list written to " << deviceFile.string() << '\n';
        else
            std::cout << "The device list could not be written: " << detection.reportWritten.error().text << '\n';
    }
    if (emulated)
        std::cout << "Emulated drive's disc: " << emulatedDiscText(*emulated, settings) << '\n';
}

}

int runDevices(Args& args)
{
    bool asJson = args.flag("--json");
    auto words = args.positionals();
    if (args.failed())
        return usageError("devices", args.error());
    if (!words.empty())
        return usageError("devices", "unexpected \"" + words[0] + "\"");

    auto startup = startUp(AppPaths::forRunningProgram());
    Settings settings = startup.settings;
    auto environment = machineDevices(settings);
    auto deviceFile = startup.paths.deviceFile();
    auto detection = detectDevices(settings, environment, deviceFile);
    if (!detection.transport) {
        for (auto const& message : detection.messages)
            fail(message);
        return 1;
    }

    std::vector<Row> rows;
    auto const* recorder = detection.succeeded() ? detection.transport->selectedDevice() : nullptr;
    for (auto const& device : detection.transport->allDevices()) {
        bool isRecorder = recorder && device.kind == recorder->kind && device.path == recorder->path && device.address == recorder->address;
        rows.push_back({ &device, matchRecorderModel(device.product), isRecorder });
    }
    auto const* emulated = dynamic_cast<EmulatedDrive const*>(environment.emulated.get());
    if (asJson)
        printJson(rows, detection, settings, emulated, deviceFile);
    else
        printText(rows, detection, settings, emulated, deviceFile);
    return rows.empty() ? 1 : 0;
}

}
