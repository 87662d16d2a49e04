/*
 * Runs scsi::detectDevices end to end against a FakeDeviceSystem. Each test builds drives and
 * calls detection with Settings, the environment and a report path. It then checks the chosen
 * writer and driver, the writer list, the status texts, the messages and the ini report written to
 * that path. Settings is passed by reference and detection corrects its recorder index in place,
 * so tests read that index back after the call. A failed detection leaves no report file.
 */
#include "core/ini/IniFile.h"
#include "scsi/identify/DetectDevices.h"
#include "scsi/identify/DeviceReport.h"
#include "support/ScsiFakes.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

namespace {

// Pairs a temporary directory holding the report with a shared fake device system. environment()
// hands that system to detection, and deviceFile() names the report inside the directory.
struct Machine {
    TempDir dir;
    std::shared_ptr<FakeDeviceSystem> system = std::make_shared<FakeDeviceSystem>();
    scsi::DeviceEnvironment environment() const { return { system, nullptr }; }
    std::filesystem::path deviceFile() const { return dir / "device.txt"; }
};

}

TEST(DetectDevices, RecorderFiveWithTwoWritersSelectsWriterZero)
{
    Machine machine;
    machine.system->add("/dev/sr0", reader("DVD-ROM"), { 0, 0, 0 });
    machine.system->add("/dev/sr1", writer("CRW1232"), { 1, 0, 0 });
    machine.system->add("/dev/sr2", writer("CDRW-4424"), { 1, 1, 0 });
    // The old report has a Language section and describes a Device 3. The checks below show that
    // detection keeps the first and drops the second.
    machine.dir.write("device.txt", "[Language]\nLangID=ENU\n[Device 3]\nVendor=OLD\nProduct=OLD\nRevision=1\n");
    core::Settings settings;
    // Index 5 is past the two writers, so detection falls back to writer 0 and writes 0 back into
    // settings.
    settings.recorder = 5;

    auto detection = scsi::detectDevices(settings, machine.environment(), machine.deviceFile());
    ASSERT_TRUE(detection.succeeded()) << (detection.messages.empty() ? "" : detection.messages[0]);
    EXPECT_EQ(settings.recorder, 0);
    EXPECT_EQ(detection.transport->selectedDevice()->path, "/dev/sr1");
    // Only writers are listed, in node order, so the DVD-ROM at 0:0:0 is absent. The product
    // appears padded to 16 characters before the address.
    EXPECT_EQ(detection.deviceList, (std::vector<std::string> { "WRITER  CRW1232         (1:0:0)", "WRITER  CDRW-4424       (1:1:0)" }));
    // CRW1232 heads the CD-TEXT list, so the automatic choice gives the MMC driver with CD-TEXT.
    EXPECT_EQ(detection.recorder->kind, scsi::RecorderDriverKind::Mmc);
    EXPECT_TRUE(detection.recorder->cdTextCapable);
    EXPECT_EQ(detection.statusDevice, "Device: WRITER    CRW1232         ");
    EXPECT_EQ(detection.statusTotals, "Total Tracks:0  Total Length: 00:00");
    EXPECT_TRUE(detection.messages.empty());
    ASSERT_TRUE(detection.reportWritten);

    auto report = core::IniFile::load(machine.deviceFile());
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->get("Language", "LangID"), "ENU");
    // The texts are written as the device returned them; an ini reader trims them.
    EXPECT_NE(readFile(machine.deviceFile()).find("Product=CRW1232         \n"), std::string::npos);
    EXPECT_EQ(report->get("Device 2", "Vendor"), "WRITER");
    EXPECT_EQ(report->get("Device 2", "Revision"), "2.00");
    EXPECT_FALSE(report->get("Device 3", "Vendor").has_value()) << "a writer that is gone is not reported";
    EXPECT_EQ(report->get("Current", "Device"), "1");
    EXPECT_EQ(report->get("Current", "Driver"), "1");
    EXPECT_EQ(report->get("Misc", "Version"), "Zudevadud 1.20");
}

TEST(DetectDevices, SecondWriterWithRawDriverChoice)
{
    Machine machine;
    machine.system->add("/dev/sr0", writer("CRW1232"));
    machine.system->add("/dev/sr1", writer("CDRW-4424"));
    core::Settings settings;
    // Index 1 selects the second writer, CDRW-4424, which matches the raw list, so AutoDetect
    // picks the raw driver.
    settings.recorder = 1;
    settings.driver = core::DriverChoice::AutoDetect;
    auto detection = scsi::detectDevices(settings, machine.environment(), machine.deviceFile());
    ASSERT_TRUE(detection.succeeded());
    EXPECT_EQ(detection.recorder->kind, scsi::RecorderDriverKind::Raw);
    EXPECT_EQ(detection.transport->selectedDevice()->path, "/dev/sr1");

    settings.driver = core::DriverChoice::Mmc;
    detection = {};
    detection = scsi::detectDevices(settings, machine.environment(), machine.deviceFile());
    EXPECT_EQ(detection.recorder->kind, scsi::RecorderDriverKind::Mmc);
    // The explicit MMC choice overrides the raw match for this model. The rewritten report records
    // it as Driver 2.
    EXPECT_EQ(core::IniFile::load(machine.deviceFile())->get("Current", "Driver"), "2");
}

TEST(DetectDevices, NoWriterFailsWithTheStatusTexts)
{
    Machine machine;
    machine.system->add("/dev/sr0", reader("DVD-ROM"));
    core::Settings settings;
    // A negative index is corrected to 0 as well, even though detection then fails.
    settings.recorder = -3;
    auto detection = scsi::detectDevices(settings, machine.environment(), machine.deviceFile());
    EXPECT_FALSE(detection.succeeded());
    EXPECT_EQ(settings.recorder, 0);
    EXPECT_EQ(detection.statusDevice, "No CD-Writer is Found");
    EXPECT_EQ(detection.statusTotals, "Total Tracks:0  Total Length: 00:00");
    // Failure writes no report file.
    EXPECT_FALSE(std::filesystem::exists(machine.deviceFile()));

    // The sg back end says why in a message as well.
    settings.useAspiManager = true;
    // settings still holds the recorder index 0 from the call above; only the back end changes.
    detection = scsi::detectDevices(settings, machine.environment(), machine.deviceFile());
    EXPECT_FALSE(detection.succeeded());
    EXPECT_EQ(detection.messages, (std::vector<std::string> { "No CD-Writer is found  in this machine." }));
    // Without the generic SCSI driver, the sg back end fails with a setup message instead of the
    // no-writer one.
    machine.system->noGenericDriver = true;
    detection = scsi::detectDevices(settings, machine.environment(), machine.deviceFile());
    EXPECT_EQ(detection.messages, (std::vector<std::string> { "The ASPI manager has not been correctly setup. Please setup  it first." }));

    // A null device system in the environment makes the sg back end fail before any device is
    // looked at.
    detection = scsi::detectDevices(settings, { nullptr, nullptr }, machine.deviceFile());
    EXPECT_EQ(detection.messages, (std::vector<std::string> { "Error while new SCSIDriver98" }));
}

