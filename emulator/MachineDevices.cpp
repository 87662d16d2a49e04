#include "emulator/MachineDevices.h"

#include "emulator/EmulatedDrive.h"
#include "scsi/sg/LinuxDeviceSystem.h"

namespace zd::emulator {

scsi::DeviceEnvironment machineDevices(core::Settings const& settings)
{
    scsi::DeviceEnvironment environment;
    environment.system = std::make_shared<scsi::LinuxDeviceSystem>();
    if (settings.useImageRecorder) {
        auto drive = EmulatedDrive::create({}, settings.imageDisc);
        drive->setRecorderOptions({ settings.imageDir, BlankDisc::minutes(settings.imageCapacity) });
        // Without an image to play the recorder starts with a blank disc in its tray.
        if (settings.imageDisc.empty())
            (void)drive->insertBlankDisc();
        environment.emulated = drive;
    }
    return environment;
}

}
