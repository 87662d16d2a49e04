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

char const* backEndText(scsi::DeviceKind kind)
{
    return kind == scsi::DeviceKind::Bus ? "SCSI generic driver (/dev/sg*)" : "SG_IO on the CD drives (/dev/sr0 to /dev/sr7)";
}

struct Row {
    scsi::DeviceRecord const* device;
    scsi::RecorderModelMatch autoDetect;
    bool recorder;
};

std::string autoDetectName(scsi::RecorderModelMatch match)
{
    return scsi::driverChoiceName(match.list == scsi::ModelList::Raw ? core::DriverChoice::MmcRaw : core::DriverChoice::Mmc);
}

std::string emulatedDiscText(emulator::EmulatedDrive const& drive, core::Settings const& settings)
{
    if (drive.hasDisc())
        return settings.imageDisc;
    if (auto error = drive.discError())
        return "none (" + error->text + ")";
    return "none (ImageDisc is empty)";
}

void printJson(std::vector<Row> const& rows, scsi::DeviceDetection const& detection, core::Settings const& settings,
    emulator::EmulatedDrive const* emulated, std::filesystem::path const& deviceFile)
{
    auto const& transport = *detection.transport;
    std::cout << "{\n  \"backEnd\": " << core::json::quote(scsi::kindName(transport.backEnd())) << ",\n  \"devices\": [";
    char const* separator = "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto const& d = *rows[i].device;
        std::cout << separator << "    { \"index\": " << i << ", \"name\": " << core::json::quote(scsi::displayName(d))
                  << ", \"vendor\": " << core::json::quote(d.vendor) << ", \"product\": " << core::json::quote(d.product)
                  << ", \"revision\": " << core::json::quote(d.revision)
                  << core::text::format(", \"address\": [%d, %d, %d]", d.address.adapter, d.address.target, d.address.lun)
                  << ", \"path\": " << core::json::quote(d.path) << ", \"kind\": " << core::json::quote(scsi::kindName(d.kind))
                  << ", \"writer\": " << (d.writer ? "true" : "false")
                  << ", \"autoDetect\": " << core::json::quote(autoDetectName(rows[i].autoDetect))
                  << ", \"cdText\": " << (rows[i].autoDetect.cdText ? "true" : "false")
                  << ", \"recorder\": " << (rows[i].recorder ? "true" : "false") << " }";
        separator = ",\n";
    }
    std::cout << "\n  ],\n  \"skipped\": [";
    separator = "\n";
    for (auto const& skipped : transport.catalog().skippedDevices()) {
        std::cout << separator << "    { \"path\": " << core::json::quote(skipped.path) << ", \"reason\": " << core::json::quote(skipped.reason) << " }";
        separator = ",\n";
    }
    std::cout << "\n  ],\n  \"messages\": [";
    separator = "";
    for (auto const& message : detection.messages) {
        std::cout << separator << core::json::quote(message);
        separator = ", ";
    }
    std::cout << "],\n  \"status\": " << core::json::quote(detection.statusDevice);
    if (detection.succeeded()) {
        std::cout << ",\n  \"recorder\": " << settings.recorder << ",\n  \"driver\": " << core::json::quote(scsi::driverChoiceName(settings.driver))
                  << ",\n  \"recorderDriver\": " << core::json::quote(detection.recorder->name())
                  << ",\n  \"recorderCdText\": " << (detection.recorder->cdTextCapable ? "true" : "false")
                  << ",\n  \"deviceFile\": " << core::json::quote(deviceFile.string());
    }
    if (emulated)
        std::cout << ",\n  \"emulatedDisc\": " << core::json::quote(emulatedDiscText(*emulated, settings));
    std::cout << "\n}\n";
}

void printText(std::vector<Row> const& rows, scsi::DeviceDetection const& detection, core::Settings const& settings,
    emulator::EmulatedDrive const* emulated, std::filesystem::path const& deviceFile)
{
    auto const& transport = *detection.transport;
    std::cout << "Back end: " << backEndText(transport.backEnd()) << '\n';
    if (!rows.empty()) {
        std::cout << core::text::format("  %-2s %-40s %-6s %-12s %-22s %s\n", "#", "Device", "Writer", "Reached by", "Auto Detect", "CD-TEXT");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto const& d = *rows[i].device;
            std::string reached = d.kind == scsi::DeviceKind::Emulated ? "emulated" : d.path;
            std::cout << core::text::format("%c %-2zu %-40s %-6s %-12s %-22s %s\n", rows[i].recorder ? '*' : ' ', i,
                scsi::displayName(d).c_str(), d.writer ? "yes" : "no", reached.c_str(), autoDetectName(rows[i].autoDetect).c_str(),
                rows[i].autoDetect.cdText ? "yes" : "no");
        }
    }
    for (auto const& skipped : transport.catalog().skippedDevices())
        std::cout << "Skipped " << skipped.path << ": " << skipped.reason << '\n';
    for (auto const& message : detection.messages)
        std::cout << message << '\n';
    std::cout << detection.statusDevice << '\n';
    if (detection.succeeded()) {
        std::cout << core::text::format("Recorder: writer %d (marked *), driver choice %s: %s driver, CD-TEXT %s\n", settings.recorder,
            scsi::driverChoiceName(settings.driver).c_str(), detection.recorder->name(),
            detection.recorder->cdTextCapable ? "supported" : "not supported");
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

    auto startup = core::startUp(core::AppPaths::forRunningProgram());
    core::Settings settings = startup.settings;
    auto environment = emulator::machineDevices(settings);
    auto deviceFile = startup.paths.deviceFile();
    auto detection = scsi::detectDevices(settings, environment, deviceFile);
    if (!detection.transport) {
        for (auto const& message : detection.messages)
            fail(message);
        return 1;
    }

    std::vector<Row> rows;
    auto const* recorder = detection.succeeded() ? detection.transport->selectedDevice() : nullptr;
    for (auto const& device : detection.transport->catalog().allDevices()) {
        bool isRecorder = recorder && device.kind == recorder->kind && device.path == recorder->path && device.address == recorder->address;
        rows.push_back({ &device, scsi::matchRecorderModel(device.product), isRecorder });
    }
    auto const* emulated = dynamic_cast<emulator::EmulatedDrive const*>(environment.emulated.get());
    if (asJson)
        printJson(rows, detection, settings, emulated, deviceFile);
    else
        printText(rows, detection, settings, emulated, deviceFile);
    return rows.empty() ? 1 : 0;
}

}
