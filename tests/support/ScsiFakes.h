#pragma once

#include "emulator/EmulatedDrive.h"
#include "scsi/transport/DeviceChannel.h"
#include "scsi/transport/DeviceSystem.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zd::test {

// A machine whose CD devices are emulated drives behind device node names, for the transports'
// enumeration and selection rules.
class FakeDeviceSystem final : public scsi::DeviceSystem {
public:
    struct Node {
        std::string path;
        std::shared_ptr<emulator::EmulatedDrive> drive;
        scsi::ScsiAddress address;
        int deviceType { 5 };
        bool readWriteRefused { false }; // only a read-only open works
        bool vanished { false };         // every open fails
        bool onBus { false };            // an sg node rather than a CD block device
    };

    std::vector<Node> nodes;
    std::vector<std::string> opens; // "path rw" or "path ro", every attempt
    bool noGenericDriver { false };

    Node& add(std::string path, emulator::EmulatedIdentity identity, scsi::ScsiAddress address = {})
    {
        nodes.push_back({ std::move(path), emulator::EmulatedDrive::create(std::move(identity)), address });
        return nodes.back();
    }
    Node* find(std::string const& path)
    {
        auto it = std::find_if(nodes.begin(), nodes.end(), [&](Node const& n) { return n.path == path; });
        return it == nodes.end() ? nullptr : &*it;
    }

    std::vector<std::string> cdBlockDevices() override
    {
        std::vector<std::string> paths;
        for (auto const& node : nodes) {
            if (!node.onBus)
                paths.push_back(node.path);
        }
        return paths;
    }

    Result<std::vector<scsi::BusNode>> busNodes() override
    {
        if (noGenericDriver)
            return Error::unsupported("no sg driver");
        std::vector<scsi::BusNode> bus;
        for (auto const& node : nodes) {
            if (node.onBus)
                bus.push_back({ node.path, node.address, 0, node.deviceType });
        }
        return bus;
    }

    Result<std::unique_ptr<scsi::DeviceChannel>> open(std::string const& path, scsi::Access access) override
    {
        opens.push_back(path + (access == scsi::Access::ReadWrite ? " rw" : " ro"));
        auto* node = find(path);
        if (!node || node->vanished)
            return Error { ErrorKind::Device, path + " cannot be opened: No such file or directory", -1 };
        if (access == scsi::Access::ReadWrite && node->readWriteRefused)
            return Error { ErrorKind::Device, path + " cannot be opened: Permission denied", -1 };
        return std::unique_ptr<scsi::DeviceChannel>(std::make_unique<Channel>(node->drive->connect(), node->address));
    }

private:
    class Channel final : public scsi::DeviceChannel {
    public:
        Channel(std::unique_ptr<scsi::DeviceChannel> inner, scsi::ScsiAddress address) : m_inner(std::move(inner)), m_address(address) { }
        scsi::Submission submit(scsi::ScsiRequest const& request) override { return m_inner->submit(request); }
        Result<scsi::ScsiAddress> address() override { return m_address; }

    private:
        std::unique_ptr<scsi::DeviceChannel> m_inner;
        scsi::ScsiAddress m_address;
    };
};

inline emulator::EmulatedIdentity reader(std::string product) { return { "READER", std::move(product), "1.00", false }; }
inline emulator::EmulatedIdentity writer(std::string product) { return { "WRITER", std::move(product), "2.00", true }; }

// The bytes of sector `lba` of a generated image: a pattern that differs in every sector and
// every byte position, so a sector read from the wrong place or shifted is noticed.
inline void fillSector(std::int32_t lba, std::uint8_t* sector)
{
    std::uint32_t state = 0x9E3779B9u ^ static_cast<std::uint32_t>(lba) * 2654435761u;
    for (int i = 0; i < 2352; ++i) {
        state = state * 1664525u + 1013904223u;
        sector[i] = static_cast<std::uint8_t>(state >> 24);
    }
}

inline std::vector<std::uint8_t> expectedSectors(std::int32_t lba, std::int32_t count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 2352);
    for (std::int32_t i = 0; i < count; ++i)
        fillSector(lba + i, bytes.data() + static_cast<std::size_t>(i) * 2352);
    return bytes;
}

// Writes NAME.bin with the sectors of the tracks one after the other and NAME.cue with one
// audio TRACK per entry (INDEX 01 at each track's first sector); returns the CUE path.
inline std::filesystem::path writeImage(TempDir const& dir, std::string const& name, std::vector<std::int32_t> const& trackSectors)
{
    std::int32_t total = 0;
    std::string cue = "REM generated for a test\nFILE \"" + name + ".bin\" BINARY\n";
    for (std::size_t i = 0; i < trackSectors.size(); ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n    INDEX 01 %02d:%02d:%02d\n", i + 1, total / 4500, total / 75 % 60, total % 75);
        cue += line;
        total += trackSectors[i];
    }
    auto bytes = expectedSectors(0, total);
    dir.write(name + ".bin", std::string(bytes.begin(), bytes.end()));
    return dir.write(name + ".cue", cue);
}

}
