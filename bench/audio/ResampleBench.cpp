// Sample-rate conversion speed: seconds of audio converted per second of wall time, one
// second of stereo source per call as the feeds call it.
#include "audio/resample/RateConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void convertOneSecondPerCall(benchmark::State& state)
{
    int const rate = int(state.range(0));
    std::vector<std::int16_t> input(std::size_t(rate) * 2);
    for (std::size_t i = 0; i < input.size(); i += 2) {
        input[i] = std::int16_t(20000 * std::sin(double(i) * 0.01));
        input[i + 1] = std::int16_t(20000 * std::sin(double(i) * 0.013));
    }
    std::vector<std::int16_t> output(44100 * 2);
    zd::audio::RateConverter converter;
    if (!converter.setup(44100.0 / rate, 2)) {
        state.SkipWithError("setup failed");
        return;
    }
    for (auto _ : state) {
        int frames = rate;
        benchmark::DoNotOptimize(converter.convert(frames, 44100, input.data(), output.data()));
        benchmark::ClobberMemory();
    }
    state.counters["audio_s/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(convertOneSecondPerCall)->Arg(22050)->Arg(48000)->Arg(8000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}
