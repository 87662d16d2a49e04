// Q sub-channel of a full 80-minute disc: the lead-in of a disc whose lead-in starts at 97:26:66
// (11484 sectors and the 150-sector first pause), 360,000 program sectors in 20 tracks with a
// two-second pause each, and a 6750-sector lead-out, in both sub-channel formats.
#include "disc/cuesheet/CueSheetBuilders.h"
#include "disc/subchannel/PqChannelEncoder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace zd {
namespace {

constexpr int kTracks = 20;
// 80 minutes at 75 sectors a second gives 80 × 4500 = 360000 program sectors.
constexpr int kProgramSectors = 80 * disc::Msf::kFramesPerMinute;
constexpr int kLeadOutSectors = 6750;
// 97:26:66 is 438516 frames, 11484 short of 100:00:00 (450000), and that difference is the lead-in
// length.
constexpr disc::Msf kLeadInStart { 97, 26, 66 };

disc::CueSheet eightyMinuteSheet()
{
    // 20 tracks of 18000 sectors (four minutes) each, with a 150-sector (two-second) pregap before
    // each; value() assumes the builder accepts this sheet.
    std::vector<int> frames(kTracks, kProgramSectors / kTracks);
    std::vector<int> pregaps(kTracks, 150);
    return disc::buildRawCueSheet(frames, pregaps).value();
}

disc::SubChannelFormat formatOf(benchmark::State const& state)
{
    // An argument of 16 selects the 16-byte format, and any other value, here 96, selects the
    // 96-byte one.
    return state.range(0) == 16 ? disc::SubChannelFormat::Pq16 : disc::SubChannelFormat::Pw96;
}

void wholeDiscQ(benchmark::State& state)
{
    disc::CueSheet sheet = eightyMinuteSheet();
    auto prototype = disc::SubChannel::create(formatOf(state), disc::QMode::Position);
    disc::PqChannelEncoder encoder;
    long long sectors = 0;
    for (auto _ : state) {
        // The cue sheet is set again at the start of every iteration, so each pass begins at the
        // first lead-in address and its cost is inside the timing.
        if (!encoder.setCueSheet(*prototype, 0, disc::cueSheetBytes(sheet), kLeadInStart).ok()) {
            state.SkipWithError("cue sheet refused");
            return;
        }
        // Addresses run from the first lead-in address to the end of the 6750-sector lead-out,
        // with one call per sector.
        int end = kProgramSectors + kLeadOutSectors;
        for (int address = encoder.firstLeadInAddress(); address < end; ++address)
            benchmark::DoNotOptimize(encoder.nextSubChannel(address));
        sectors += end - encoder.firstLeadInAddress();
    }
    // sectors sums the count of every iteration, so the rate is sectors encoded per second of
    // measured time.
    state.counters["sectors/s"] = benchmark::Counter(static_cast<double>(sectors), benchmark::Counter::kIsRate);
}
BENCHMARK(wholeDiscQ)->Arg(16)->Arg(96)->Unit(benchmark::kMillisecond);

// The raw driver's pattern: 25 sectors of audio at a time copied together with their sub-channel.
void wholeDiscRawBlocks(benchmark::State& state)
{
    disc::CueSheet sheet = eightyMinuteSheet();
    auto prototype = disc::SubChannel::create(formatOf(state), disc::QMode::Position);
    disc::PqChannelEncoder encoder;
    constexpr int kChunk = 25;
    std::vector<std::uint8_t> audio(kChunk * disc::kSectorBytes, 0x5A);
    std::vector<std::uint8_t> output;
    for (auto _ : state) {
        if (!encoder.setCueSheet(*prototype, 0, disc::cueSheetBytes(sheet), kLeadInStart).ok()) {
            state.SkipWithError("cue sheet refused");
            return;
        }
        // The output holds 25 blocks of the encoder's block size, which follows the chosen format.
        output.resize(static_cast<std::size_t>(kChunk * encoder.blockSize()));
        int end = kProgramSectors + kLeadOutSectors;
        for (int address = encoder.firstLeadInAddress(); address < end; address += kChunk) {
            // The last chunk is shorter when the span is not a multiple of 25.
            int count = std::min(kChunk, end - address);
            if (!encoder.encodeBlocks(address, audio, count, output).ok()) {
                state.SkipWithError("encoding failed");
                return;
            }
            benchmark::DoNotOptimize(output.data());
        }
    }
}
BENCHMARK(wholeDiscRawBlocks)->Arg(16)->Arg(96)->Unit(benchmark::kMillisecond);

}
}
