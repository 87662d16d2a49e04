// The emulated recorder taking a 10-minute disc from the commands of a burn to the closed image
// on disk (session at once with a CD-TEXT lead-in, and raw mode with 96-byte sub-channel whose Q
// data it checks sector by sector), as a multiple of the 1x CD rate. The host's own work
// (encoding the raw blocks) is left out of the time.

#include "disc/CdLimits.h"
#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "disc/plan/DiscPlan.h"
#include "disc/subchannel/PqChannelEncoder.h"
#include "emulator/EmulatedDrive.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Ten minutes is 45000 sectors. The speed counters report iterations × 45000 / 75, which is 600
// seconds of audio per iteration, with the lead-in not counted.
constexpr int kSectors = 10 * zd::disc::Msf::kFramesPerMinute;
constexpr int kChunk = 25;

// Owns one emulated drive that records into a directory named with the process id, with an
// 80-minute blank disc; the destructor deletes that directory.
struct Bench {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zd-bench-recorder-" + std::to_string(::getpid()));
    std::shared_ptr<zd::emulator::EmulatedDrive> drive = zd::emulator::EmulatedDrive::create();

    Bench() { drive->setRecorderOptions({ dir, zd::emulator::BlankDisc::minutes(80) }); }
    ~Bench() { std::filesystem::remove_all(dir); }

    // Sends one command, with optional outgoing data, straight to the emulated drive. It returns
    // true only when the command was delivered and returned status 0.
    bool send(zd::scsi::Cdb const& cdb, std::span<std::uint8_t const> out = {})
    {
        zd::scsi::ScsiRequest request(cdb);
        request.outData = out;
        auto s = drive->execute(request);
        return s.delivered && s.status == 0;
    }
    // Builds an 8-byte header followed by a 52-byte page, puts the write type in byte 10 and the
    // block type in byte 12, and sends it with the list length big-endian in CDB bytes 7–8. The
    // callers pass (2, 0) for session at once and (3, 3) for raw.
    bool selectWriteParameters(int type, int blockType)
    {
        std::vector<std::uint8_t> list(8 + 52);
        list[8] = 0x05;
        list[9] = 0x32;
        list[10] = static_cast<std::uint8_t>(type);
        list[12] = static_cast<std::uint8_t>(blockType);
        zd::scsi::Cdb cdb { 0x55, 0x10, 0, 0, 0, 0, 0, 0, 0, 0 };
        cdb.putBigEndian(7, static_cast<std::uint32_t>(list.size()), 2);
        return send(cdb, list);
    }
    // Puts the address big-endian in CDB bytes 2–5 and the sector count in bytes 7–8. Negative
    // lead-in addresses wrap into the unsigned 4-byte field.
    bool write(int lba, int count, std::span<std::uint8_t const> data)
    {
        zd::scsi::Cdb cdb { 0x2A, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        cdb.putBigEndian(2, static_cast<std::uint32_t>(lba), 4);
        cdb.putBigEndian(7, static_cast<std::uint32_t>(count), 2);
        return send(cdb, data);
    }
    bool close() { return send(zd::scsi::Cdb { 0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0 }); }
};

zd::disc::DiscPlan oneTrack()
{
    // One 45000-sector track with two CD-TEXT titles.
    zd::disc::DiscPlan plan;
    zd::disc::PlannedTrack track;
    track.length = zd::disc::Msf::fromFrames(kSectors);
    (void)plan.appendTrack(track);
    plan.setCdTextLanguage(0, 0x09);
    plan.addCdTextItem(0, zd::disc::CdTextItem::utf8Text(zd::disc::cdtext::kTitle, 0, "A ten-minute disc"));
    plan.addCdTextItem(1, zd::disc::CdTextItem::utf8Text(zd::disc::cdtext::kTitle, 0, "One track"));
    return plan;
}

void sessionAtOnce(benchmark::State& state)
{
    Bench bench;
    zd::disc::DiscPlan plan = oneTrack();
    // Encoded once before timing; the result is not checked, and only the sub-channel blocks are
    // used.
    zd::disc::CdTextEncoder cdText(plan);
    (void)cdText.encode();
    auto sheet = zd::disc::buildMmcCueSheet(plan, zd::disc::LeadInRw::CdTextFromHost);
    std::vector<std::uint8_t> audio(kChunk * zd::disc::kSectorBytes, 0x11);
    std::vector<std::uint8_t> leadIn;
    // Holds 266 sectors of 96 bytes, cycling through the CD-TEXT blocks, which is enough for the
    // largest lead-in write below.
    for (int i = 0; i < 266; ++i) {
        auto block = cdText.subChannelBlocks()[static_cast<std::size_t>(i) % cdText.subChannelBlocks().size()].bytes();
        leadIn.insert(leadIn.end(), block.begin(), block.end());
    }
    // 11484 sectors is the lead-in for a lead-in that starts at 97:26:66.
    int leadInLength = 11484;
    for (auto _ : state) {
        (void)bench.drive->insertBlankDisc();
        bool ok = bench.selectWriteParameters(2, 0);
        zd::scsi::Cdb cue { 0x5D, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        // The cue sheet length in bytes, 8 per entry, goes in the 3-byte field at CDB bytes 6–8.
        cue.putBigEndian(6, static_cast<std::uint32_t>(sheet->size() * 8), 3);
        ok = ok && bench.send(cue, zd::disc::cueSheetBytes(*sheet));
        // The lead-in is written from -11484 - 150 = -11634 in 266-sector writes: 43 full ones and
        // a final 46 (11484 - 43 × 266).
        for (int done = 0; ok && done < leadInLength; done += 266) {
            int count = std::min(266, leadInLength - done);
            ok = bench.write(-leadInLength - 150 + done, count, std::span(leadIn).first(static_cast<std::size_t>(count) * 96));
        }
        // Audio from -150 up to 45000 is 45150 sectors, exactly 1806 writes of 25.
        for (int lba = -150; ok && lba < kSectors; lba += kChunk)
            ok = bench.write(lba, kChunk, audio);
        // The burn counts as done only if close succeeds and the drive reports a recorded image.
        if (!ok || !bench.close() || !bench.drive->lastRecordedImage()) {
            state.SkipWithError("the burn failed");
            break;
        }
        // Deletes what this iteration recorded before the next one starts.
        std::filesystem::remove_all(bench.dir);
    }
    state.counters["speed_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSectors / 75.0, benchmark::Counter::kIsRate);
}
BENCHMARK(sessionAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

void raw96(benchmark::State& state)
{
    Bench bench;
    int frames[] = { kSectors };
    int pregaps[] = { 150 };
    auto sheet = zd::disc::buildRawCueSheet(frames, pregaps);
    std::vector<std::uint8_t> audio(kChunk * zd::disc::kSectorBytes, 0x22);
    // 2448 bytes per block: the sector's audio together with 96 bytes of sub-channel.
    std::vector<std::uint8_t> blocks(kChunk * 2448);
    zd::disc::Msf leadInStart { 97, 26, 66 };
    // 97:26:66 is 438516 frames, so first = 438516 - 450150 = -11634, the lead-in start including
    // its 150-sector pause. last is the end of the 6750-sector lead-out, 45000 + 6750 = 51750.
    int first = leadInStart.frames() - 450150;
    int last = kSectors + 6750;
    for (auto _ : state) {
        // Inserting a fresh blank and setting up the encoder are kept out of the time.
        state.PauseTiming();
        (void)bench.drive->insertBlankDisc();
        zd::disc::PqChannelEncoder encoder;
        auto prototype = zd::disc::SubChannel::create(zd::disc::SubChannelFormat::Pw96, zd::disc::QMode::Position);
        bool ok = encoder.setCueSheet(*prototype, 0, zd::disc::cueSheetBytes(*sheet), leadInStart).ok();
        state.ResumeTiming();
        ok = ok && bench.selectWriteParameters(3, 3);
        for (int lba = first; ok && lba < last; lba += kChunk) {
            // -11634 to 51750 is 63384 sectors, so the last write carries 9 (63384 - 2535 × 25).
            int count = std::min(kChunk, last - lba);
            // Only the encoding is paused, so the time measured is the drive taking and checking
            // each block.
            state.PauseTiming();
            ok = encoder.encodeBlocks(lba, audio, count, std::span(blocks).first(static_cast<std::size_t>(count) * 2448)).ok();
            state.ResumeTiming();
            ok = ok && bench.write(lba, count, std::span(blocks).first(static_cast<std::size_t>(count) * 2448));
        }
        if (!ok || !bench.close() || !bench.drive->lastRecordedImage()) {
            state.SkipWithError("the burn failed");
            break;
        }
        std::filesystem::remove_all(bench.dir);
    }
    state.counters["speed_x"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSectors / 75.0, benchmark::Counter::kIsRate);
}
BENCHMARK(raw96)->Unit(benchmark::kMillisecond)->UseRealTime();

}
