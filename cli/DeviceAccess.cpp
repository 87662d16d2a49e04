#include "cli/DeviceAccess.h"

#include "core/text/Text.h"
#include "emulator/EmulatedDrive.h"
#include "emulator/MachineDevices.h"

#include <iostream>

namespace zd::cli {

std::string OpenedDevice::missingDiscReason() const
{
    auto drive = std::dynamic_pointer_cast<emulator::EmulatedDrive>(environment.emulated);
    if (!drive || device().kind != scsi::DeviceKind::Emulated || drive->hasDisc())
        return {};
    if (drive->tray() == emulator::TrayState::Open)
        return "the emulated drive's tray is open";
    if (auto error = drive->discError())
        return "the emulated drive's disc image cannot be played: " + error->text
            + " (Misc/ImageDisc names it: burn a disc, or name another CUE sheet with 'zudevadud-cli settings set Misc/ImageDisc PATH.cue')";
    return "the emulated drive holds no disc: name a CUE sheet with 'zudevadud-cli settings set Misc/ImageDisc PATH.cue'";
}

void OpenedDevice::printDiscNotes() const
{
    auto drive = std::dynamic_pointer_cast<emulator::EmulatedDrive>(environment.emulated);
    if (!drive || device().kind != scsi::DeviceKind::Emulated)
        return;
    for (auto const& note : drive->discNotes())
        std::cerr << note << '\n';
}

Result<OpenedDevice> openDevice(core::Settings const& settings, std::optional<int> index, DefaultDevice fallback)
{
    OpenedDevice opened;
    opened.environment = emulator::machineDevices(settings);
    opened.transport = scsi::createTransport(settings, opened.environment);
    if (auto status = opened.transport->open(0, scsi::DeviceList::All); !status)
        return status.error();
    auto const& all = opened.transport->catalog().allDevices();
    if (all.empty())
        return Error { ErrorKind::Device, "No CD device was found.", -1 };

    int chosen = 0;
    if (index) {
        if (*index < 0 || *index >= static_cast<int>(all.size()))
            return Error::invalid(core::text::format("There is no device %d; devices 0 to %zu are listed by 'zudevadud-cli devices'.", *index, all.size() - 1));
        chosen = *index;
    } else if (fallback == DefaultDevice::Reader) {
        chosen = settings.cdReader >= 0 && settings.cdReader < static_cast<int>(all.size()) ? settings.cdReader : 0;
    } else {
        auto const& writers = opened.transport->catalog().writers();
        if (!writers.empty()) {
            auto const& recorder = writers[settings.recorder >= 0 && settings.recorder < static_cast<int>(writers.size()) ? static_cast<std::size_t>(settings.recorder) : 0];
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (all[i].kind == recorder.kind && all[i].path == recorder.path && all[i].address == recorder.address)
                    chosen = static_cast<int>(i);
            }
        }
    }
    if (auto selected = opened.transport->selectDevice(chosen); !selected)
        return Error { ErrorKind::Device, scsi::displayName(all[static_cast<std::size_t>(chosen)]) + ": " + selected.error().text, -1 };
    return opened;
}

}
