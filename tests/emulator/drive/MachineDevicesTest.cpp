/*
 * Checks that machineDevices offers the emulated image recorder only when useImageRecorder is set,
 * that detection takes it as an MMC recorder, and that CD-TEXT support depends on the driver
 * setting, being turned off by an explicit Mmc choice.
 */
#include "emulator/MachineDevices.h"
#include "support/ScsiFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

TEST(DetectDevices, EmulatedDriveAloneIsTheRecorder)
{
    TempDir config;
    core::Settings settings;
    settings.useImageRecorder = true;
    auto environment = emulator::machineDevices(settings);
    // Whatever drives this machine has, the emulated one comes last.
    environment.system = std::make_shared<FakeDeviceSystem>();
    auto detection = scsi::detectDevices(settings, environment, config / "device.txt");
    ASSERT_TRUE(detection.succeeded());
    EXPECT_EQ(detection.deviceList, (std::vector<std::string> { "ZUDEVADUImage Recorder  (0:0:0)" }));
    EXPECT_EQ(detection.recorder->kind, scsi::RecorderDriverKind::Mmc);
    EXPECT_TRUE(detection.recorder->cdTextCapable) << "the emulated recorder writes CD-TEXT";
    EXPECT_EQ(detection.statusDevice, "Device: ZUDEVADU  Image Recorder  ");
    // The result is reset so nothing from the first detection carries into the second.
    detection = {};
    settings.driver = core::DriverChoice::Mmc; // an explicit choice keeps its rule: no CD-TEXT
    detection = scsi::detectDevices(settings, environment, config / "device.txt");
    ASSERT_TRUE(detection.succeeded());
    EXPECT_FALSE(detection.recorder->cdTextCapable);

    settings.useImageRecorder = false;
    // Without the setting, no emulated device is offered.
    EXPECT_EQ(emulator::machineDevices(settings).emulated, nullptr);
}
