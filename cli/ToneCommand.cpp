#include "audio/pcm/CdPcm.h"
#include "audio/wav/WavWriter.h"
#include "cli/Args.h"

#include <cmath>
#include <iostream>
#include <numbers>
#include <vector>

namespace zd::cli {

// Writes a sine tone as a 16-bit WAV file: test material that needs no recordings.
int runTone(Args& args)
{
    auto seconds = args.intOption("--seconds").value_or(10);
    auto hertz = args.intOption("--hz").value_or(440);
    auto rate = args.intOption("--rate").value_or(audio::kCdRate);
    auto channels = args.intOption("--channels").value_or(audio::kCdChannels);
    auto output = args.option("-o");
    auto rest = args.positionals();
    if (args.failed())
        return usageError("tone", args.error());
    if (!output || !rest.empty())
        return usageError("tone", "give -o OUT.wav and no other words");
    if (seconds < 1 || seconds > 4800 || hertz < 1 || rate < 8000 || rate > 192000 || hertz * 2 > rate || (channels != 1 && channels != 2))
        return usageError("tone", "seconds 1-4800, rate 8000-192000, a frequency below half the rate, 1 or 2 channels");

    audio::WavWriter out;
    if (auto status = out.open(*output, rate, channels); !status.ok())
        return fail(status.error().text);
    // Half of full scale, so a normalizing burn has something to do.
    std::vector<std::int16_t> second(static_cast<std::size_t>(rate * channels));
    double step = 2 * std::numbers::pi * hertz / rate;
    long long n = 0;
    for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < rate; ++i, ++n) {
            auto value = static_cast<std::int16_t>(std::lround(16384 * std::sin(step * static_cast<double>(n))));
            for (int c = 0; c < channels; ++c)
                second[static_cast<std::size_t>(i * channels + c)] = value;
        }
        if (auto status = out.write(second.data(), second.size() * 2); !status.ok())
            return fail(status.error().text);
    }
    if (auto status = out.finish(); !status.ok())
        return fail(status.error().text);
    std::cout << *output << '\n';
    return 0;
}

}
