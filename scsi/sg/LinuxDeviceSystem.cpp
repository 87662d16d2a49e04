/*
 * Lists the machine's CD devices and opens them as channels that send commands with SG_IO.
 * cdBlockDevices and busNodes both scan the device folder for names made of a prefix and digits,
 * in number order. busNodes then takes each sg node's address and device type from sysfs, or else
 * from an ioctl on the node, and leaves out nodes where both fail. open hands back a NodeChannel
 * that owns the file descriptor. When opening fails, the error text names the node's group if
 * permission was lacking.
 */
#include "scsi/sg/LinuxDeviceSystem.h"

#include "core/text/Text.h"
#include "scsi/sg/SgIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zd::scsi {

namespace {

// An open device node; closing the channel closes the node.
class NodeChannel final : public DeviceChannel {
public:
    NodeChannel(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) { }
    ~NodeChannel() override { ::close(m_fd); }

    Submission submit(ScsiRequest const& request) override { return submitSgIo(m_fd, request); }

    Result<ScsiAddress> address() override
    {
        // SCSI_IOCTL_GET_IDLUN packs target, lun, channel and host number into one word.
        struct { int devId; int hostUniqueId; } idLun {};
        if (::ioctl(m_fd, SCSI_IOCTL_GET_IDLUN, &idLun) < 0)
            return Error { ErrorKind::Device, m_path + ": the SCSI address is unknown (" + std::strerror(errno) + ")", -1 };
        auto word = static_cast<unsigned>(idLun.devId);
        // The target is in bits 0-7, the lun in bits 8-15 and the host in bits 24-31. For example,
        // 0x02000103 gives adapter 2, target 3, lun 1. Bits 16-23 are not read.
        return ScsiAddress { static_cast<int>((word >> 24) & 0xFF), static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF) };
    }

private:
    int m_fd;
    std::string m_path;
};

// Pairs are sorted by number first, so "sg2" comes before "sg10" even though text order would put
// it after. If the folder cannot be opened, the error code makes the loop run zero times instead
// of throwing.
std::vector<std::pair<int, std::string>> numberedEntries(std::filesystem::path const& dir, std::string_view prefix)
{
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (auto const& entry : std::filesystem::directory_iterator(dir, ec)) {
        auto name = entry.path().filename().string();
        int number = deviceNumber(name, prefix);
        if (number >= 0)
            found.emplace_back(number, name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Only the first line is read. A file that cannot be opened or is empty gives nullopt, and so does
// any text parseDecimal does not return a value for.
std::optional<int> readNumberFile(std::filesystem::path const& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return core::text::parseDecimal(line);
}

// The address and type of an sg node from sysfs: its "device" link ends in "H:C:T:L".
bool nodeFromSysfs(std::filesystem::path const& classDir, std::string const& name, BusNode& node)
{
    std::error_code ec;
    // canonical follows the "device" symlink, whose last component is the address, such as
    // "1:0:0:0". The type is then read through the same link.
    auto device = std::filesystem::canonical(classDir / name / "device", ec);
    if (ec || !parseScsiAddressName(device.filename().string(), node))
        return false;
    auto type = readNumberFile(classDir / name / "device" / "type");
    if (!type)
        return false;
    node.deviceType = *type;
    return true;
}

// The same from the sg driver, for systems without sysfs.
bool nodeFromDriver(std::string const& path, BusNode& node)
{
    // The descriptor is closed before the ioctl result is checked, so it is released on both
    // paths.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    sg_scsi_id id {};
    bool ok = ::ioctl(fd, SG_GET_SCSI_ID, &id) == 0;
    ::close(fd);
    if (!ok)
        return false;
    node.address = { id.host_no, id.scsi_id, id.lun };
    node.channel = id.channel;
    node.deviceType = id.scsi_type;
    return true;
}

}

// Only EACCES and EPERM get the group hint. If stat fails, the plain text is returned. If
// getgrgid_r finds no entry, the group is shown by its number.
std::string openFailureText(std::string const& path, int error)
{
    std::string text = path + " cannot be opened: " + std::strerror(error);
    if (error != EACCES && error != EPERM)
        return text;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return text;
    std::string group = std::to_string(status.st_gid);
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        group = found->gr_name;
    return text + " (members of the group " + group + " may open it: 'sudo usermod -aG " + group
        + " $USER', then log in again)";
}

// The name must be longer than the prefix and have at most six digits after it, so the result fits
// in an int. For example, "sg0012" gives 12, while "sr", "sr1a" and "cd0" give -1.
int deviceNumber(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix || name.size() - prefix.size() > 6)
        return -1;
    int number = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Each of the four parts must be 1 to 9 digits. The last part runs to the end of the text, so a
// fifth colon fails as a non-digit. For example, "2:0:1:0" gives adapter 2, channel 0, target 1,
// lun 0.
bool parseScsiAddressName(std::string_view name, BusNode& node)
{
    int parts[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = i < 3 ? name.find(':', start) : name.size();
        if (end == std::string_view::npos || end == start || end - start > 9)
            return false;
        for (std::size_t k = start; k < end; ++k) {
            if (name[k] < '0' || name[k] > '9')
                return false;
            parts[i] = parts[i] * 10 + (name[k] - '0');
        }
        start = end + 1;
    }
    node.address = { parts[0], parts[2], parts[3] };
    node.channel = parts[1];
    return true;
}

LinuxDeviceSystem::LinuxDeviceSystem(std::filesystem::path devDir, std::filesystem::path sgClassDir)
    : m_devDir(std::move(devDir))
    , m_sgClassDir(std::move(sgClassDir))
{
}

std::vector<std::string> LinuxDeviceSystem::cdBlockDevices()
{
    std::vector<std::string> paths;
    for (auto const& [number, name] : numberedEntries(m_devDir, "sr"))
        paths.push_back((m_devDir / name).string());
    return paths;
}

Result<std::vector<BusNode>> LinuxDeviceSystem::busNodes()
{
    auto entries = numberedEntries(m_devDir, "sg");
    // Having no sg nodes is an error only when the sysfs class folder is also missing. With the
    // folder present, an empty list is returned.
    if (entries.empty()) {
        std::error_code ec;
        if (!std::filesystem::exists(m_sgClassDir, ec))
            return Error::unsupported("the SCSI generic driver (sg) is not loaded: there are no /dev/sg* nodes");
    }
    std::vector<BusNode> nodes;
    for (auto const& [number, name] : entries) {
        BusNode node;
        node.path = (m_devDir / name).string();
        if (nodeFromSysfs(m_sgClassDir, name, node) || nodeFromDriver(node.path, node))
            nodes.push_back(node);
    }
    return nodes;
}

// The NodeChannel takes ownership of the descriptor and closes it when destroyed.
Result<std::unique_ptr<DeviceChannel>> LinuxDeviceSystem::open(std::string const& path, Access access)
{
    int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return Error { ErrorKind::Device, openFailureText(path, errno), -1 };
    return std::unique_ptr<DeviceChannel>(std::make_unique<NodeChannel>(fd, path));
}

}
