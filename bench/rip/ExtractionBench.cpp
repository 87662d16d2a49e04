// Extraction of an 80-minute disc (360000 sectors, 10 tracks) from the emulated reader into WAV
// files: the speed as a multiple of 1x (176400 bytes of audio a second). Beside it, the file
// system's own rate for the same bytes: the image copied in pieces of the extraction's 23520-byte
// reads. The extraction should come close to the copy; what it loses is the worker's own cost
// (command blocks, fault plan, progress).
//
// The image is generated once in /tmp and removed at the end; each run writes about 847 MB.

#include "disc/CdLimits.h"
#include "rip/import/TrackExtraction.h"
#include "emulator/EmulatedDrive.h"
#include "scsi/identify/DetectDevices.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

using namespace zd;

constexpr std::int32_t kDiscSectors = 80 * disc::Msf::kFramesPerMinute;
constexpr int kTracks = 10;
constexpr double kBytesPerSecondAt1x = audio::kCdSecondBytes;

// A machine without drives of its own: the emulated drive is the only device.
class NoDrives final : public scsi::DeviceSystem {
public:
    std::vector<std::string> cdBlockDevices() override { return {}; }
    Result<std::vector<scsi::BusNode>> busNodes() override { return std::vector<scsi::BusNode> {}; }
    Result<std::unique_ptr<scsi::DeviceChannel>> open(std::string const& path, scsi::Access) override
    {
        return Error { ErrorKind::Device, path + " is not here", -1 };
    }
};

struct NoEvents final : rip::ExtractionEvents {
    void currentTrack(std::string const&) override { }
    void progress(rip::ExtractionProgress const&) override { }
    void fileExtracted(rip::ExtractedFile const&) override { }
    void finished(rip::ExtractionResult const&) override { }
};

struct NoSpaceCheck final : rip::FreeSpaceProbe {
    std::optional<std::uint64_t> availableBytes(std::filesystem::path const&) const override { return std::nullopt; }
};

// The 80-minute image: pseudo-random audio (not silence, so no file system can skip it).
class BenchDisc {
public:
    BenchDisc()
        : m_dir(std::filesystem::temp_directory_path() / ("zd-rip-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_dir);
        std::vector<char> block(static_cast<std::size_t>(rip::kSectorsPerRead) * disc::kSectorBytes * 45);
        std::uint32_t state = 12345;
        for (char& byte : block) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<char>(state >> 24);
        }
        std::ofstream bin(m_dir / "disc.bin", std::ios::binary);
        for (std::int64_t written = 0; written < std::int64_t { kDiscSectors } * disc::kSectorBytes; written += static_cast<std::int64_t>(block.size()))
            bin.write(block.data(), static_cast<std::streamsize>(std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), std::int64_t { kDiscSectors } * disc::kSectorBytes - written)));
        std::string cue = "FILE \"disc.bin\" BINARY\n";
        for (int track = 0; track < kTracks; ++track) {
            int start = track * (kDiscSectors / kTracks);
            char line[80];
            std::snprintf(line, sizeof line, "TRACK %02d AUDIO\nINDEX 01 %02d:%02d:%02d\n", track + 1, start / 4500, start / 75 % 60, start % 75);
            cue += line;
        }
        std::ofstream(m_dir / "disc.cue") << cue;
    }
    ~BenchDisc()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::filesystem::path const& dir() const { return m_dir; }
    std::filesystem::path out() const { return m_dir / "out"; }

private:
    std::filesystem::path m_dir;
};

BenchDisc& disc()
{
    static BenchDisc generated;
    return generated;
}

void reportSpeed(benchmark::State& state, double audioBytes)
{
    state.counters["speed_x"] = benchmark::Counter(audioBytes / kBytesPerSecondAt1x, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(audioBytes));
}

void extractEightyMinutes(benchmark::State& state)
{
    auto drive = emulator::EmulatedDrive::create({}, disc().dir() / "disc.cue");
    core::Settings settings;
    auto transport = scsi::createTransport(settings, scsi::DeviceEnvironment { std::make_shared<NoDrives>(), drive });
    if (!transport->open(0, scsi::DeviceList::All).ok()) {
        state.SkipWithError("the emulated drive did not open");
        return;
    }
    std::vector<rip::ImportJob> jobs;
    for (int track = 0; track < kTracks; ++track) {
        std::int32_t start = track * (kDiscSectors / kTracks);
        jobs.push_back({ track, start, start + kDiscSectors / kTracks, 0, "Track " + std::to_string(track + 1), {}, {} });
    }
    NoEvents events;
    NoSpaceCheck space;
    double audioBytes = 0;
    for (auto _ : state) {
        rip::TrackExtraction extraction(jobs, *transport, { disc().out().string(), "_", 0x3a2f10 }, events, space);
        auto const& result = extraction.run();
        if (result.outcome != rip::ExtractionOutcome::Done) {
            state.SkipWithError((result.message + " " + result.detail).c_str());
            return;
        }
        audioBytes += double(kDiscSectors) * disc::kSectorBytes;
        state.PauseTiming();
        std::filesystem::remove_all(disc().out());
        state.ResumeTiming();
    }
    reportSpeed(state, audioBytes);
}
BENCHMARK(extractEightyMinutes)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

void copyImageInReadSizedPieces(benchmark::State& state)
{
    std::vector<char> buffer(static_cast<std::size_t>(rip::kSectorsPerRead) * disc::kSectorBytes);
    double audioBytes = 0;
    for (auto _ : state) {
        std::filesystem::create_directories(disc().out());
        std::FILE* in = std::fopen((disc().dir() / "disc.bin").c_str(), "rb");
        std::FILE* out = std::fopen((disc().out() / "copy.raw").c_str(), "wb");
        std::size_t n = 0;
        while (in && out && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
            std::fwrite(buffer.data(), 1, n, out);
            audioBytes += double(n);
        }
        if (in)
            std::fclose(in);
        if (out)
            std::fclose(out);
        state.PauseTiming();
        std::filesystem::remove_all(disc().out());
        state.ResumeTiming();
    }
    reportSpeed(state, audioBytes);
}
BENCHMARK(copyImageInReadSizedPieces)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}
