/*
 * Builds disc images for the import tests and predicts their content. writeDisc writes a .bin/.cue
 * pair, and discSectors computes the bytes those files hold, both with fillSector at absolute
 * sector numbers. RecordingSystem offers one drive, an emulated drive playing the image, and its
 * Channel logs every command block under the system's mutex before passing it on. The tests then
 * query that log through commands or audioReads and clear it with forget. openImport builds an
 * ImportState over the system.
 */
#include "ImportFixtures.h"

#include "scsi/transport/CommandBlocks.h"

#include <fstream>

namespace zd::test {

std::filesystem::path writeDisc(TempDir const& dir, std::string const& name, std::vector<TrackSpec> const& tracks)
{
    auto bin = dir / (name + ".bin");
    std::string cue = "FILE \"" + name + ".bin\" BINARY\n";
    std::ofstream out(bin, std::ios::binary);
    // Running start sector of the next track; tracks follow each other with no gap.
    std::int32_t lba = 0;
    std::vector<std::uint8_t> sector(2352);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        char line[96];
        // Sector to MSF: 75 frames a second, 4500 a minute. Example: lba 15000 gives 03:20:00.
        // Data tracks are written as MODE1/2352, all others as AUDIO.
        std::snprintf(line, sizeof line, "  TRACK %02zu %s\n    INDEX 01 %02d:%02d:%02d\n", i + 1, tracks[i].data ? "MODE1/2352" : "AUDIO",
            lba / 4500, lba / 75 % 60, lba % 75);
        cue += line;
        // Sparse tracks write nothing; their sectors stay holes that read back as zeros.
        for (std::int32_t s = 0; s < tracks[i].sectors && !tracks[i].sparse; ++s) {
            fillSector(lba + s, sector.data());
            out.seekp(static_cast<std::streamoff>(lba + s) * 2352);
            out.write(reinterpret_cast<char const*>(sector.data()), 2352);
        }
        lba += tracks[i].sectors;
    }
    out.close();
    // Resizing after the stream is closed gives the file its full length even when the last tracks
    // are sparse and were never written.
    std::filesystem::resize_file(bin, static_cast<std::uintmax_t>(lba) * 2352);
    return dir.write(name + ".cue", cue);
}

std::vector<std::uint8_t> discSectors(std::vector<TrackSpec> const& tracks, std::int32_t lba, std::int32_t count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 2352);
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t at = lba + i, start = 0;
        for (auto const& track : tracks) {
            // Finds the track holding sector `at` from the running starts. Sparse tracks and
            // sectors past the last track stay zero, as in the file writeDisc produces.
            if (at < start + track.sectors) {
                if (!track.sparse)
                    fillSector(at, bytes.data() + static_cast<std::size_t>(i) * 2352);
                break;
            }
            start += track.sectors;
        }
    }
    return bytes;
}

class RecordingSystem::Channel final : public scsi::DeviceChannel {
public:
    Channel(RecordingSystem& system, std::unique_ptr<scsi::DeviceChannel> inner) : m_system(system), m_inner(std::move(inner)) { }
    scsi::Submission submit(scsi::ScsiRequest const& request) override
    {
        {
            std::lock_guard lock(m_system.m_mutex);
            m_system.m_commands.push_back(request.cdb);
        }
        return m_inner->submit(request);
    }
    // The fixed address 1:0:0 is what the import shows in its device name, as "(1:0:0)".
    Result<scsi::ScsiAddress> address() override { return scsi::ScsiAddress { 1, 0, 0 }; }

private:
    RecordingSystem& m_system;
    std::unique_ptr<scsi::DeviceChannel> m_inner;
};

RecordingSystem::RecordingSystem(std::filesystem::path const& cue)
    : m_drive(emulator::EmulatedDrive::create(reader("CD-ROM"), cue))
{
}

Result<std::unique_ptr<scsi::DeviceChannel>> RecordingSystem::open(std::string const& path, scsi::Access)
{
    if (path != "/dev/sr0")
        return Error { ErrorKind::Device, path + " cannot be opened", -1 };
    // Each open wraps a fresh connection to the same emulated drive, and every channel records
    // into the system's single command list.
    return std::unique_ptr<scsi::DeviceChannel>(std::make_unique<Channel>(*this, m_drive->connect()));
}

std::vector<scsi::Cdb> RecordingSystem::commands(std::uint8_t opcode) const
{
    std::lock_guard lock(m_mutex);
    std::vector<scsi::Cdb> found;
    // Matches are returned in the order they were sent.
    for (auto const& cdb : m_commands) {
        if (cdb.opcode() == opcode)
            found.push_back(cdb);
    }
    return found;
}

void RecordingSystem::forget()
{
    std::lock_guard lock(m_mutex);
    // Clearing lets a test check only the commands sent after this point.
    m_commands.clear();
}

std::vector<SectorRange> audioReads(RecordingSystem const& system)
{
    std::vector<SectorRange> reads;
    for (auto const& cdb : system.commands(scsi::mmc::kReadCd))
        reads.push_back({ static_cast<std::int32_t>(cdb.bigEndian(2, 4)), static_cast<std::int32_t>(cdb.bigEndian(6, 3)) });
    return reads;
}

std::unique_ptr<rip::ImportState> openImport(std::shared_ptr<RecordingSystem> const& system, std::filesystem::path const& cacheFile, rip::CacheUse cache)
{
    core::Settings settings;
    auto transport = rip::openImportTransport(settings, scsi::DeviceEnvironment { system, nullptr });
    // A transport that fails to open gives a null ImportState rather than an error.
    if (!transport)
        return nullptr;
    return std::make_unique<rip::ImportState>(std::move(transport.value()), rip::DiscInfoCache(cacheFile, cache));
}

std::uint32_t le32(std::string const& bytes, std::size_t offset)
{
    // Built from two 16-bit halves, low half first. at() throws if the field runs past the end of
    // the bytes.
    return static_cast<std::uint32_t>(le16(bytes, offset)) | (static_cast<std::uint32_t>(le16(bytes, offset + 2)) << 16);
}

std::uint16_t le16(std::string const& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(offset)) | (static_cast<unsigned char>(bytes.at(offset + 1)) << 8));
}

}
