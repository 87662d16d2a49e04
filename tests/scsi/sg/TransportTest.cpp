/*
 * Drives the two Transport implementations over a FakeDeviceSystem whose nodes carry
 * emulator::EmulatedDrive objects with planned faults. PassThroughTransport probes block nodes and
 * repeats undelivered or failed commands up to its retry count. SgBusTransport uses nodes marked
 * onBus, orders them by SCSI address and does not repeat a read that ended in a medium error. Each
 * test first calls open(index, list), which builds the catalog of all, writer and skipped devices
 * and selects one device. execute, readAudio, readToc and eject then act on the selected device,
 * and the drives' command counters show how many blocks were really sent.
 */
#include "scsi/sg/PassThroughTransport.h"
#include "scsi/sg/SgBusTransport.h"
#include "support/ScsiFakes.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

namespace {

constexpr std::uint8_t kReadCd = 0xBE;
constexpr std::uint8_t kInquiry = 0x12;

// Builds a PassThroughTransport with the given retry count; an emulated drive, when one is passed,
// is added after the real ones.
std::unique_ptr<scsi::Transport> passThrough(std::shared_ptr<FakeDeviceSystem> system, int retryTimes = 5, std::shared_ptr<scsi::InProcessDevice> emulated = nullptr)
{
    return std::make_unique<scsi::PassThroughTransport>(std::move(system), std::move(emulated), scsi::TransportOptions { retryTimes, 0 });
}

// Collects the product texts of a device list in order, so whole catalogs can be compared at once.
std::vector<std::string> products(std::vector<scsi::DeviceRecord> const& list)
{
    std::vector<std::string> names;
    for (auto const& device : list)
        names.push_back(device.product);
    return names;
}

// A machine with one reader and one writer, the writer holding a disc of two short tracks.
struct TwoDrives {
    TempDir dir;
    std::shared_ptr<FakeDeviceSystem> system = std::make_shared<FakeDeviceSystem>();
    // The reader at 0:0:0 is node 0 and the writer at 1:0:0 is node 1. Only the writer gets a
    // disc, so the TOC and read tests target it.
    TwoDrives()
    {
        system->add("/dev/sr0", reader("DVD-ROM DRIVE   "), { 0, 0, 0 });
        system->add("/dev/sr1", writer("CD-RW CRX175E   "), { 1, 0, 0 });
        EXPECT_TRUE(system->nodes[1].drive->insertDisc(writeImage(dir, "disc", { 300, 200 })));
    }
    emulator::EmulatedDrive& writerDrive() { return *system->nodes[1].drive; }
};

}

TEST(PassThroughTransport, TwoDrivesOneWriterAndTheWriterIndex)
{
    TwoDrives machine;
    auto transport = passThrough(machine.system);
    // Index 1 counts among the writers only, and there is just one.
    ASSERT_TRUE(transport->open(1, scsi::DeviceList::WritersOnly));
    EXPECT_EQ(products(transport->catalog().allDevices()), (std::vector<std::string> { "DVD-ROM DRIVE   ", "CD-RW CRX175E   " }));
    EXPECT_EQ(products(transport->catalog().writers()), (std::vector<std::string> { "CD-RW CRX175E   " }));
    // Index 1 does not exist among the writers: writer 0 is selected.
    EXPECT_EQ(transport->catalog().selectedIndex(), 0);
    EXPECT_EQ(transport->selectedDevice()->path, "/dev/sr1");
    EXPECT_EQ(transport->selectedDevice()->address, (scsi::ScsiAddress { 1, 0, 0 }));
    EXPECT_EQ(scsi::displayName(*transport->selectedDevice()), "WRITER  CD-RW CRX175E   (1:0:0)");
    EXPECT_EQ(transport->selectedDevice()->revision, "2.00");

    // With All, index 1 counts over both drives and lands on the same writer.
    ASSERT_TRUE(transport->open(1, scsi::DeviceList::All));
    EXPECT_EQ(transport->selectedDevice()->path, "/dev/sr1");
    EXPECT_TRUE(transport->readTocReply(scsi::TocAddressing::Lba).ok());
}

TEST(PassThroughTransport, NineDrivesProbeOnlyEight)
{
    auto system = std::make_shared<FakeDeviceSystem>();
    for (int i = 0; i < 9; ++i)
        system->add("/dev/sr" + std::to_string(i), reader("DRIVE " + std::to_string(i)), { i, 0, 0 });
    auto transport = passThrough(system);
    ASSERT_TRUE(transport->open(0, scsi::DeviceList::All));
    EXPECT_EQ(transport->catalog().allDevices().size(), 8u);
    // The probe stops after eight nodes. The open log confirms that /dev/sr8 is not even opened.
    EXPECT_EQ(system->nodes[8].drive->commandCount(scsi::mmc::kInquiry), 0) << "the ninth drive is never asked";
    for (auto const& open : system->opens)
        EXPECT_EQ(open.find("/dev/sr8"), std::string::npos);
}

TEST(PassThroughTransport, ReadOnlyNodesAreListedAndUsedVanishedOnesSkipped)
{
    TwoDrives machine;
    // The writer refuses read-write opens but still enters the catalog, so GONE is the only
    // skipped device.
    machine.system->nodes[1].readWriteRefused = true;
    machine.system->add("/dev/sr2", writer("GONE")).vanished = true;
    auto transport = passThrough(machine.system);
    ASSERT_TRUE(transport->open(0, scsi::DeviceList::WritersOnly));
    ASSERT_EQ(transport->catalog().writers().size(), 1u);
    ASSERT_EQ(transport->catalog().skippedDevices().size(), 1u);
    EXPECT_EQ(transport->catalog().skippedDevices()[0].path, "/dev/sr2");
    EXPECT_EQ(transport->catalog().skippedDevices()[0].reason, "/dev/sr2 cannot be opened: No such file or directory");

    // Clearing the open log isolates the opens made by eject.
    machine.system->opens.clear();
    EXPECT_EQ(transport->eject().status, scsi::ScsiStatus::Good);
    // Eject tries read-write first, then falls back to read-only on the same node, and the tray
    // still opens.
    EXPECT_EQ(machine.system->opens, (std::vector<std::string> { "/dev/sr1 rw", "/dev/sr1 ro" }));
    EXPECT_EQ(machine.writerDrive().tray(), emulator::TrayState::Open);
}

TEST(PassThroughTransport, RejectedAndFailedReadsAreTriedRetryTimes)
{
    TwoDrives machine;
    auto transport = passThrough(machine.system, 3);
    ASSERT_TRUE(transport->open(0, scsi::DeviceList::WritersOnly));
    // Ten audio sectors of 2352 bytes each. The request carries start 100, count 10 and the byte
    // size 23520, which is checked against the count.
    std::vector<std::uint8_t> buffer(10 * 2352);
    scsi::ReadAudioRequest request { 100, 10, 10 * 2352, buffer.data() };

    machine.writerDrive().planFault(emulator::Fault::failedTransfer(scsi::mmc::kReadCd, 1, 0));
    // Every attempt is rejected, so all three allowed attempts are used and the error names the
    // sector range.
    auto rejected = transport->readAudio(request);
    ASSERT_FALSE(rejected.ok());
    EXPECT_EQ(rejected.error().text, "Reading 10 sectors from sector 100 failed: the transfer failed");
    EXPECT_EQ(machine.writerDrive().commandCount(scsi::mmc::kReadCd), 3);

    // Two rejections, then the third attempt gets through.
    machine.writerDrive().clearFaults();
    machine.writerDrive().planFault(emulator::Fault::failedTransfer(scsi::mmc::kReadCd, 1, 2)); // counted from the clearing
    EXPECT_TRUE(transport->readAudio(request).ok());
    // 3 earlier plus 3 now gives 6: two rejected attempts and the one that succeeded.
    EXPECT_EQ(machine.writerDrive().commandCount(scsi::mmc::kReadCd), 6);
    // expectedSectors gives the data the fake disc holds for sectors 100 to 109, so the retried
    // read delivered the right bytes.
    EXPECT_EQ(buffer, expectedSectors(100, 10));

    // A medium error (03/11/00, an unrecovered read error) is a failed read, not audio: tried
    // again, and once it persists through every attempt, an error that carries the sense.
    machine.writerDrive().planFault(emulator::Fault::checkCondition(scsi::mmc::kReadCd, 4, scsi::SenseData::make(3, 0x11, 0)));
    auto retried = transport->readAudio(request);
    ASSERT_TRUE(retried.ok());
    EXPECT_EQ(retried->status, scsi::ScsiStatus::Good);
    // The count moves from 6 to 8: one attempt with the medium error, then a retry with good
    // status.
    EXPECT_EQ(machine.writerDrive().commandCount(scsi::mmc::kReadCd), 8);

    machine.writerDrive().clearFaults();
    machine.writerDrive().planFault(emulator::Fault::checkCondition(scsi::mmc::kReadCd, 1, scsi::SenseData::make(3, 0x11, 0), 3));
    auto scratched = transport->readAudio(request);
    ASSERT_FALSE(scratched.ok());
    EXPECT_NE(scratched.error().text.find("sense 03/11/00"), std::string::npos) << scratched.error().text;
    // The medium error persists, so all three attempts are spent and the final error carries the
    // sense text.
    EXPECT_EQ(machine.writerDrive().commandCount(scsi::mmc::kReadCd), 8 + 3);

    // A recovered error delivered its data: it counts as read.
    machine.writerDrive().clearFaults();
    machine.writerDrive().planFault(emulator::Fault::checkCondition(scsi::mmc::kReadCd, 1, scsi::SenseData::make(1, 0x17, 0)));
    auto recovered = transport->readAudio(request);
    ASSERT_TRUE(recovered.ok());
    // Sense key 1 counts as read: the read succeeds after one attempt and the CheckCondition
    // status stays in the result.
    EXPECT_EQ(recovered->status, scsi::ScsiStatus::CheckCondition);
    EXPECT_EQ(machine.writerDrive().commandCount(scsi::mmc::kReadCd), 8 + 3 + 1);
}

TEST(PassThroughTransport, InquiryIsRetriedWhileUndeliveredAndShortInquiryIsSkipped)
{
    TwoDrives machine;
    // Node 0's INQUIRY at first does not go through; node 1 answers with only 20 bytes.
    machine.system->nodes[0].drive->planFault(emulator::Fault::failedTransfer(scsi::mmc::kInquiry, 1, 2));
    machine.system->nodes[1].drive->planFault(emulator::Fault::shortData(scsi::mmc::kInquiry, 20));
    auto transport = passThrough(machine.system, 3);
    ASSERT_TRUE(transport->open(0, scsi::DeviceList::All));
    EXPECT_EQ(products(transport->catalog().allDevices()), (std::vector<std::string> { "DVD-ROM DRIVE   " }));
    // The reader takes three INQUIRY attempts and is then listed: an undelivered INQUIRY is
    // retried like a read.
    EXPECT_EQ(machine.system->nodes[0].drive->commandCount(scsi::mmc::kInquiry), 3);
    ASSERT_EQ(transport->catalog().skippedDevices().size(), 1u);
    EXPECT_EQ(transport->catalog().skippedDevices()[0].reason, "INQUIRY returned 20 bytes, 36 are needed");
}

TEST(PassThroughTransport, EachResultCarriesItsOwnSense)
{
    TwoDrives machine;
    auto transport = passThrough(machine.system);
    ASSERT_TRUE(transport->open(0, scsi::DeviceList::WritersOnly));
    EXPECT_EQ(transport->eject().status, scsi::ScsiStatus::Good);
    // After the eject the tray is open, so TEST UNIT READY reports sense 02/3A/02.
    auto first = transport->execute(scsi::ScsiRequest(scsi::testUnitReadyCdb()));
    EXPECT_EQ(first.status, scsi::ScsiStatus::CheckCondition);
    EXPECT_EQ(first.sense.key, 2);
    EXPECT_EQ(first.sense.asc, 0x3A);
    EXPECT_EQ(first.sense.ascq, 0x02);
    EXPECT_EQ(first.reason(), "sense 02/3A/02 (medium not present)");

    EXPECT_EQ(transport->execute(scsi::ScsiRequest(scsi::loadCdb())).status, scsi::ScsiStatus::Good);
    auto ready = transport->execute(scsi::ScsiRequest(scsi::testUnitReadyCdb()));
    EXPECT_EQ(ready.status, scsi::ScsiStatus::Good);
    // After a good command the result's sense is empty, not left over from the earlier check
    // condition.
    EXPECT_EQ(ready.sense, scsi::SenseData {}) << "a good command has no sense data";

    // An opcode the drive does not know gives key 5 with additional sense code 0x20.
    auto unknown = transport->execute(scsi::ScsiRequest(scsi::Cdb { 0xEE, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(unknown.status, scsi::ScsiStatus::CheckCondition);
    EXPECT_EQ(unknown.sense.key, 5);
    EXPECT_EQ(unknown.sense.asc, 0x20);
}

TEST(PassThroughTransport, VanishedDeviceTimeoutAndDamagedTocAreClearErrors)
{
    TwoDrives machine;
    auto transport = passThrough(machine.system, 2);
    ASSERT_TRUE(transport->open(0, scsi::DeviceList::WritersOnly));

    // The first TEST UNIT READY times out, and the failure uses the same 1000-second text as
    // interpretSgIo.
    machine.writerDrive().planFault(emulator::Fault::timeout(0x00, 1));
    auto timedOut = transport->execute(scsi::ScsiRequest(scsi::testUnitReadyCdb()));
    EXPECT_EQ(timedOut.status, scsi::ScsiStatus::Failed);
    EXPECT_EQ(timedOut.failure, "the device did not finish the command within 1000 seconds");

    // The first two bytes, 0x03 0x24 = 804, are the TOC data length, which excludes its own two
    // bytes. The header therefore declares 806 bytes against the 804 the reply holds.
    std::vector<std::uint8_t> declaresMore = { 0x03, 0x24, 1, 1, 0, 0x10, 1, 0, 0, 0, 0, 0, 0, 0x10, 0xAA, 0, 0, 0, 1, 0 };
    machine.writerDrive().planFault(emulator::Fault::replaceData(0x43, declaresMore));
    auto toc = transport->readTocReply(scsi::TocAddressing::Lba);
    ASSERT_FALSE(toc.ok());
    EXPECT_EQ(toc.error().text, "The table of contents is damaged: the header declares 806 bytes, the reply holds 804");

    // The node goes away while open: commands fail, a new selection fails and keeps the old one.
    machine.writerDrive().planFault(emulator::Fault::deviceGone());
    // Both the drive and the node are gone, so commands fail and reopening for a new selection
    // fails too.
    machine.system->nodes[1].vanished = true;
    auto gone = transport->execute(scsi::ScsiRequest(scsi::testUnitReadyCdb()));
    EXPECT_EQ(gone.status, scsi::ScsiStatus::Failed);
    EXPECT_EQ(gone.failure, "the device is gone");
    auto read = transport->readTocReply(scsi::TocAddressing::Msf);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text, "Reading the table of contents failed: the device is gone");
    // The failed selection leaves the catalog at index 0.
    EXPECT_FALSE(transport->selectDevice(0).ok());
    EXPECT_EQ(transport->catalog().selectedIndex(), 0);
}

TEST(PassThroughTransport, BadReadRequestsAndCommandBlocksAreRefused)
{
    TwoDrives machine;
    auto transport = passThrough(machine.system);
    ASSERT_TRUE(transport->open(0, scsi::DeviceList::WritersOnly));
    std::vector<std::uint8_t> buffer(2352);
    // Requests are checked before anything is sent: too small a byte size, a negative start and a
    // null buffer are all refused, as the zero READ CD count confirms.
    EXPECT_FALSE(transport->readAudio({ 0, 2, 2352, buffer.data() }).ok()) << "two sectors into one sector's bytes";
    EXPECT_FALSE(transport->readAudio({ -5, 1, 2352, buffer.data() }).ok());
    EXPECT_FALSE(transport->readAudio({ 0, 1, 2352, nullptr }).ok());
    EXPECT_EQ(machine.writerDrive().commandCount(scsi::mmc::kReadCd), 0);

    scsi::Cdb empty;
    // A default Cdb has length 0 and is refused without reaching the device.
    auto refused = transport->execute(scsi::ScsiRequest(empty));
    EXPECT_EQ(refused.status, scsi::ScsiStatus::Failed);
    EXPECT_EQ(refused.failure, "a command block of 0 bytes cannot be sent");
    std::vector<std::uint8_t> small(100);
    // A 100-byte buffer is refused by readToc.
    EXPECT_FALSE(transport->readToc(small, scsi::TocAddressing::Lba).ok());
}

TEST(PassThroughTransport, EmulatedDriveFollowsTheRealDrives)
{
    TwoDrives machine;
    auto emulated = emulator::EmulatedDrive::create();
    auto transport = passThrough(machine.system, 5, emulated);
    // Index 5 lies past both writers; selectDevice(1) below reaches the emulated drive.
    ASSERT_TRUE(transport->open(5, scsi::DeviceList::WritersOnly));
    ASSERT_EQ(transport->catalog().writers().size(), 2u);
    auto const& last = transport->catalog().writers().back();
    EXPECT_EQ(last.kind, scsi::DeviceKind::Emulated);
    // The emulated drive takes bus 2, one past the real drives' buses 0 and 1. Its vendor and
    // product run together because the vendor fills all eight characters.
    EXPECT_EQ(scsi::displayName(last), "ZUDEVADUImage Recorder  (2:0:0)");
    EXPECT_TRUE(transport->selectDevice(1).ok());
    EXPECT_EQ(transport->eject().status, scsi::ScsiStatus::Good);
    EXPECT_EQ(emulated->tray(), emulator::TrayState::Open);

    // With no drive at all the emulated drive is the only device.
    auto alone = passThrough(std::make_shared<FakeDeviceSystem>(), 5, emulated);
    ASSERT_TRUE(alone->open(0, scsi::DeviceList::WritersOnly));
    ASSERT_EQ(alone->catalog().writers().size(), 1u);
    EXPECT_EQ(alone->catalog().writers()[0].address, (scsi::ScsiAddress { 0, 0, 0 }));
    EXPECT_FALSE(passThrough(std::make_shared<FakeDeviceSystem>())->open(0, scsi::DeviceList::WritersOnly).ok());
}

namespace {

std::shared_ptr<FakeDeviceSystem> busMachine()
{
    auto system = std::make_shared<FakeDeviceSystem>();
    // sg0 is a disk (device type 0). The writer's node comes before the reader's although its
    // address is higher, so node order and address order differ.
    auto& disk = system->add("/dev/sg0", reader("DISK"), { 0, 0, 0 });
    disk.onBus = true;
    disk.deviceType = 0;
    system->add("/dev/sg1", writer("LATER WRITER"), { 2, 1, 0 }).onBus = true;
    system->add("/dev/sg2", reader("EARLY READER"), { 1, 3, 0 }).onBus = true;
    return system;
}

}

TEST(SgBusTransport, CdDevicesInAddressOrderAndTheMessagesOfAFailedOpen)
{
    auto system = busMachine();
    scsi::SgBusTransport transport(system, nullptr, {});
    ASSERT_TRUE(transport.open(0, scsi::DeviceList::All));
    // The disk is left out, and the reader at 1:3:0 comes before the writer at 2:1:0, against node
    // order.
    EXPECT_EQ(products(transport.catalog().allDevices()), (std::vector<std::string> { "EARLY READER    ", "LATER WRITER    " }));
    EXPECT_EQ(transport.catalog().allDevices()[1].address, (scsi::ScsiAddress { 2, 1, 0 }));
    EXPECT_EQ(system->nodes[0].drive->commandCount(scsi::mmc::kInquiry), 0) << "a disk is not asked";

    auto emulated = emulator::EmulatedDrive::create();
    scsi::SgBusTransport withEmulated(system, emulated, {});
    ASSERT_TRUE(withEmulated.open(0, scsi::DeviceList::All));
    // The emulated drive follows at bus 3, one past the highest real bus.
    EXPECT_EQ(withEmulated.catalog().allDevices().back().address, (scsi::ScsiAddress { 3, 0, 0 }));

    auto readersOnly = std::make_shared<FakeDeviceSystem>();
    readersOnly->add("/dev/sg0", reader("READER")).onBus = true;
    scsi::SgBusTransport noWriter(readersOnly, nullptr, {});
    auto failed = noWriter.open(0, scsi::DeviceList::WritersOnly);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "No CD-Writer is found  in this machine.");
    // Only the WritersOnly open fails when there are readers but no writer.
    EXPECT_TRUE(noWriter.open(0, scsi::DeviceList::All).ok()) << "the import lists readers on their own";

    auto noDriver = std::make_shared<FakeDeviceSystem>();
    noDriver->noGenericDriver = true;
    scsi::SgBusTransport missing(noDriver, nullptr, {});
    // Without the generic driver the open fails, but an emulated drive on its own still gives a
    // writer.
    EXPECT_EQ(missing.open(0, scsi::DeviceList::All).error().text, "The ASPI manager has not been correctly setup. Please setup  it first.");
    scsi::SgBusTransport emulatedAlone(noDriver, emulated, {});
    ASSERT_TRUE(emulatedAlone.open(0, scsi::DeviceList::WritersOnly));
    EXPECT_EQ(emulatedAlone.catalog().writers().size(), 1u);
}

TEST(SgBusTransport, ReadsNeedGoodStatusAndLongBlocksAreSent)
{
    TempDir dir;
    auto system = busMachine();
    ASSERT_TRUE(system->nodes[1].drive->insertDisc(writeImage(dir, "disc", { 100 })));
    // The retry count is 3, the same value the pass-through transport uses to repeat reads.
    scsi::SgBusTransport transport(system, nullptr, { 3, 0 });
    ASSERT_TRUE(transport.open(0, scsi::DeviceList::WritersOnly));
    auto& drive = *system->nodes[1].drive;

    std::vector<std::uint8_t> buffer(2 * 2352);
    drive.planFault(emulator::Fault::checkCondition(scsi::mmc::kReadCd, 1, scsi::SenseData::make(3, 0x11, 0)));
    auto read = transport.readAudio({ 10, 2, 2 * 2352, buffer.data() });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text, "Reading 2 sectors from sector 10 failed: sense 03/11/00 (medium error)");
    // A single READ CD was sent, so the medium error was not retried here, and the failure reports
    // the sense.
    EXPECT_EQ(drive.commandCount(scsi::mmc::kReadCd), 1);
    EXPECT_TRUE(transport.readAudio({ 10, 2, 2 * 2352, buffer.data() }).ok());
    EXPECT_EQ(buffer, expectedSectors(10, 2));

    // A 16-byte block goes to the device (which does not know the command).
    scsi::Cdb sixteen(16);
    sixteen.bytes[0] = 0x88;
    // The CheckCondition status and a count of one show that the 16-byte block reached the drive
    // rather than being refused.
    EXPECT_EQ(transport.execute(scsi::ScsiRequest(sixteen)).status, scsi::ScsiStatus::CheckCondition);
    EXPECT_EQ(drive.commandCount(0x88), 1);
}
