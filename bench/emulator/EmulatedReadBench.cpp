// Audio extraction from the emulated drive through the pass-through transport: a disc image of
// two minutes read in the import's reads of 10 sectors, as a multiple of the 1x CD rate.

#include "disc/CdLimits.h"
#include "emulator/EmulatedDrive.h"
#include "scsi/sg/PassThroughTransport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr std::int32_t kSectors = 2 * 60 * zd::disc::Msf::kFramesPerSecond;

// No drives on this "machine": the emulated drive is the only device.
class NoDrives final : public zd::scsi::DeviceSystem {
public:
    std::vector<std::string> cdBlockDevices() override { return {}; }
    zd::Result<std::vector<zd::scsi::BusNode>> busNodes() override { return std::vector<zd::scsi::BusNode> {}; }
    zd::Result<std::unique_ptr<zd::scsi::DeviceChannel>> open(std::string const& path, zd::scsi::Access) override
    {
        return zd::Error { zd::ErrorKind::Device, path, -1 };
    }
};

std::filesystem::path makeImage()
{
    auto dir = std::filesystem::temp_directory_path() / ("zd-bench-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream bin(dir / "disc.bin", std::ios::binary);
    std::vector<char> sector(zd::disc::kSectorBytes);
    for (std::int32_t lba = 0; lba < kSectors; ++lba) {
        for (std::size_t i = 0; i < sector.size(); ++i)
            sector[i] = static_cast<char>((lba + static_cast<std::int32_t>(i)) & 0xFF);
        bin.write(sector.data(), static_cast<std::streamsize>(sector.size()));
    }
    std::ofstream(dir / "disc.cue") << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    return dir;
}

void readWholeDisc(benchmark::State& state)
{
    auto dir = makeImage();
    auto drive = zd::emulator::EmulatedDrive::create({}, dir / "disc.cue");
    zd::scsi::PassThroughTransport transport(std::make_shared<NoDrives>(), drive, { 5, static_cast<int>(state.range(0)) });
    if (!transport.open(0, zd::scsi::DeviceList::All)) {
        state.SkipWithError("the emulated drive is not listed");
        return;
    }
    std::vector<std::uint8_t> buffer(10 * zd::disc::kSectorBytes);
    for (auto _ : state) {
        for (std::int32_t lba = 0; lba < kSectors; lba += 10) {
            if (!transport.readAudio({ lba, 10, 10 * zd::disc::kSectorBytes, buffer.data() })) {
                state.SkipWithError("a read failed");
                break;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t { kSectors } * zd::disc::kSectorBytes);
    // Seconds of audio read per second: the speed as a multiple of 1x.
    state.counters["speed_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSectors / 75.0, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(readWholeDisc)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

}
