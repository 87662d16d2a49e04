#pragma once

#include "rip/import/ImportState.h"
#include "scsi/identify/DetectDevices.h"
#include "support/ScsiFakes.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zd::test {

// One track of a generated disc image. Sparse tracks are holes in the .bin (they read as
// silence and take no room), so a long disc costs nothing unless its sectors are read; the
// other sectors hold the pattern of fillSector, different in every sector and byte.
struct TrackSpec {
    std::int32_t sectors { 0 };
    bool data { false };
    bool sparse { false };
};

// Writes NAME.bin and NAME.cue with the tracks one after the other from sector 0; returns the
// CUE path.
std::filesystem::path writeDisc(TempDir const& dir, std::string const& name, std::vector<TrackSpec> const& tracks);

// The sectors a disc written by writeDisc holds from `lba` on.
std::vector<std::uint8_t> discSectors(std::vector<TrackSpec> const& tracks, std::int32_t lba, std::int32_t count);

// A machine with one CD drive, /dev/sr0, that is an emulated drive playing an image; it keeps
// every command block the transport sends, so tests can see which sectors were read.
class RecordingSystem final : public scsi::DeviceSystem {
public:
    explicit RecordingSystem(std::filesystem::path const& cue);

    std::vector<std::string> cdBlockDevices() override { return { "/dev/sr0" }; }
    Result<std::vector<scsi::BusNode>> busNodes() override { return std::vector<scsi::BusNode> {}; }
    Result<std::unique_ptr<scsi::DeviceChannel>> open(std::string const& path, scsi::Access access) override;

    emulator::EmulatedDrive& drive() { return *m_drive; }
    std::vector<scsi::Cdb> commands(std::uint8_t opcode) const;
    void forget();

private:
    class Channel;
    std::shared_ptr<emulator::EmulatedDrive> m_drive;
    mutable std::mutex m_mutex;
    std::vector<scsi::Cdb> m_commands;
};

// The reads of READ CD blocks as (start sector, sector count).
struct SectorRange {
    std::int32_t start;
    std::int32_t count;
    bool operator==(SectorRange const&) const = default;
};
std::vector<SectorRange> audioReads(RecordingSystem const& system);

// An import over the recording machine, with the cache in `cacheFile`.
std::unique_ptr<rip::ImportState> openImport(std::shared_ptr<RecordingSystem> const& system, std::filesystem::path const& cacheFile,
    rip::CacheUse cache = rip::CacheUse::On);

// Little-endian fields of a file's bytes.
std::uint32_t le32(std::string const& bytes, std::size_t offset);
std::uint16_t le16(std::string const& bytes, std::size_t offset);

}
