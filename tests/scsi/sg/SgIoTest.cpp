/*
 * Tests the Linux sg layer piece by piece. prepareSgIo fills the sg_io_hdr inside an SgIoCommand
 * from a ScsiRequest. interpretSgIo turns the ioctl return value, errno and the header's status
 * fields into a result. LinuxDeviceSystem finds CD block nodes and sg nodes under the directories
 * given to its constructor, so tests can point it at a temporary tree. The header points into the
 * command's own cdb and sense arrays and into the caller's buffer, so both must stay alive while
 * the header is used.
 */
#include "scsi/sg/LinuxDeviceSystem.h"
#include "scsi/sg/SgIo.h"
#include "scsi/transport/CommandBlocks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <grp.h>
#include <unistd.h>

using namespace zd;

TEST(SgIo, HeaderCarriesBlockBufferSenseAndTimeout)
{
    std::vector<std::uint8_t> buffer(804);
    auto request = scsi::ScsiRequest::reading(scsi::readTocCdb(scsi::TocAddressing::Msf), buffer);
    scsi::SgIoCommand command;
    scsi::prepareSgIo(command, request);
    auto const& h = command.header;
    EXPECT_EQ(h.interface_id, 'S');
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(h.cmd_len, 10);
    EXPECT_EQ(h.cmdp, command.cdb.data());
    // Bytes 7 and 8 hold the allocation length, most significant byte first: 0x03 * 256 + 0x24 =
    // 804, the buffer size.
    EXPECT_EQ(std::vector<std::uint8_t>(command.cdb.begin(), command.cdb.begin() + 10),
        (std::vector<std::uint8_t> { 0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0 }));
    EXPECT_EQ(h.dxferp, buffer.data());
    EXPECT_EQ(h.dxfer_len, 804u);
    // 14 is the sense buffer size the header lets the driver fill.
    EXPECT_EQ(h.mx_sb_len, 14);
    EXPECT_EQ(h.sbp, command.sense.data());
    // sg takes the timeout in milliseconds, so 1000 * 1000 ms is the 1000 seconds named in the
    // time-out failure text.
    EXPECT_EQ(h.timeout, 1000u * 1000u);
    EXPECT_EQ(h.iovec_count, 0);

    std::vector<std::uint8_t> const data(16, 0xAB);
    // Preparing the same command again overwrites the fields the previous request set. h is a
    // reference into the command, so it shows the new values.
    scsi::prepareSgIo(command, scsi::ScsiRequest::writing(scsi::Cdb { 0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0 }, data));
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_TO_DEV);
    EXPECT_EQ(h.dxferp, data.data());
    EXPECT_EQ(h.dxfer_len, 16u);

    // A request built from a command block alone has no data phase. The 6-byte eject block also
    // shows that cmd_len follows the block's length.
    scsi::prepareSgIo(command, scsi::ScsiRequest(scsi::ejectCdb()));
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(h.dxfer_len, 0u);
    EXPECT_EQ(h.cmd_len, 6);
}

TEST(SgIo, OutcomesOfTheSystemAndTheDevice)
{
    std::vector<std::uint8_t> buffer(100);
    scsi::SgIoCommand command;
    scsi::prepareSgIo(command, scsi::ScsiRequest::reading(scsi::inquiryCdb(), buffer));

    // A return of -1 means the ioctl itself failed and nothing reached the device; the errno text
    // follows in parentheses.
    auto failed = scsi::interpretSgIo(command, -1, ENODEV);
    EXPECT_FALSE(failed.delivered);
    EXPECT_EQ(failed.failure, "the device is gone (No such device)");

    command.header.host_status = 0x03; // the midlayer's time-out
    auto timedOut = scsi::interpretSgIo(command, 0, 0);
    EXPECT_FALSE(timedOut.delivered);
    EXPECT_EQ(timedOut.failure, "the device did not finish the command within 1000 seconds");

    command.header.host_status = 0;
    // resid counts the bytes not transferred: 100 requested minus 64 left over gives 36.
    command.header.resid = 64;
    auto good = scsi::interpretSgIo(command, 0, 0);
    EXPECT_TRUE(good.delivered);
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.transferred, 36u);

    // masked_status is the SCSI status shifted right by one bit, so 0x01 is reported as status 2.
    command.header.masked_status = 0x01; // CHECK CONDITION
    command.header.driver_status = 0x08; // sense available
    command.header.sb_len_wr = 14;
    // Fixed-format sense data: the low nibble of byte 2 gives key 5, and byte 12 gives the
    // additional sense code 0x24.
    command.sense = { 0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0 };
    auto check = scsi::interpretSgIo(command, 0, 0);
    EXPECT_TRUE(check.delivered);
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(check.sense.key, 5);
    EXPECT_EQ(check.sense.asc, 0x24);
}

TEST(LinuxDeviceSystem, NodesInNumberOrderAndAddressesFromSysfs)
{
    // deviceNumber reads the digits after the prefix. A missing number, a non-digit suffix or a
    // different prefix each give -1.
    EXPECT_EQ(scsi::deviceNumber("sr10", "sr"), 10);
    EXPECT_EQ(scsi::deviceNumber("sr", "sr"), -1);
    EXPECT_EQ(scsi::deviceNumber("sra", "sr"), -1);
    EXPECT_EQ(scsi::deviceNumber("sg1", "sr"), -1);

    test::TempDir dir;
    // Only sr nodes with a number count; srx, the sg nodes and sda are ignored.
    for (char const* name : { "sr10", "sr2", "sr0", "srx", "sg0", "sg1", "sda" })
        dir.write(std::string("dev/") + name, "");
    scsi::LinuxDeviceSystem system(dir / "dev", dir / "class");
    auto blocks = system.cdBlockDevices();
    ASSERT_EQ(blocks.size(), 3u);
    // Nodes are sorted by number, not by name; a text sort would put sr10 before sr2.
    EXPECT_EQ(blocks[0], (dir / "dev" / "sr0").string());
    EXPECT_EQ(blocks[1], (dir / "dev" / "sr2").string());
    EXPECT_EQ(blocks[2], (dir / "dev" / "sr10").string());

    // sysfs: each sg node links to its SCSI device "H:C:T:L", which holds the peripheral type.
    dir.write("devices/3:0:1:0/type", "5\n");
    dir.write("devices/0:0:0:0/type", "0\n");
    std::filesystem::create_directories(dir / "class" / "sg0");
    std::filesystem::create_directories(dir / "class" / "sg1");
    std::filesystem::create_directory_symlink(dir / "devices" / "0:0:0:0", dir / "class" / "sg0" / "device");
    std::filesystem::create_directory_symlink(dir / "devices" / "3:0:1:0", dir / "class" / "sg1" / "device");
    auto nodes = system.busNodes();
    ASSERT_TRUE(nodes.ok());
    ASSERT_EQ(nodes->size(), 2u);
    // Nodes follow the sg number, so sg1, linked to 3:0:1:0, comes second.
    EXPECT_EQ((*nodes)[1].path, (dir / "dev" / "sg1").string());
    // The sysfs name 3:0:1:0 becomes the address {3, 1, 0}; its second field is not kept.
    EXPECT_EQ((*nodes)[1].address, (scsi::ScsiAddress { 3, 1, 0 }));
    EXPECT_EQ((*nodes)[1].deviceType, 5);
    EXPECT_EQ((*nodes)[0].deviceType, 0);

    // With neither directory present, busNodes reports Unsupported rather than an empty list.
    scsi::LinuxDeviceSystem bare(dir / "nothing", dir / "nothing");
    auto missing = bare.busNodes();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::Unsupported);

    // Opening a missing node fails with the path and the errno text.
    auto opened = system.open((dir / "dev" / "sr7").string(), scsi::Access::ReadOnly);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().text.find("sr7 cannot be opened: No such file or directory"), std::string::npos);
}

// A node the user may not open names the group that may (the remedy), as the system has it.
TEST(LinuxDeviceSystem, APermissionFailureNamesTheNodesGroup)
{
    test::TempDir dir;
    auto node = dir.write("sr0", "");
    struct group* cdrom = ::getgrnam("cdrom");
    // Uses the cdrom group when the system has one, otherwise the process's own group, so the
    // group name below can be looked up.
    gid_t const gid = cdrom ? cdrom->gr_gid : ::getgid();
    std::string const name = cdrom ? "cdrom" : std::string(::getgrgid(gid)->gr_name);
    // A uid of -1 leaves the owner unchanged and sets only the group. If even that is refused, the
    // check cannot run.
    if (::chown(node.c_str(), static_cast<uid_t>(-1), gid) != 0)
        GTEST_SKIP() << "cannot give the test node a group";
    EXPECT_EQ(scsi::openFailureText(node.string(), EACCES), node.string() + " cannot be opened: Permission denied (members of the group "
            + name + " may open it: 'sudo usermod -aG " + name + " $USER', then log in again)");
    // Only a permission failure adds the group advice; other errors give the plain errno text.
    EXPECT_EQ(scsi::openFailureText(node.string(), ENOENT), node.string() + " cannot be opened: No such file or directory");
}
