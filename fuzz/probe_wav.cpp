// Feeds arbitrary bytes to the WAV measurement: the RIFF chunk walk and the format reading must
// end on every input and stay inside the file.
#include "audio/probe/ProbeWav.h"

#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // fmemopen wants a writable buffer of at least one byte.
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    std::FILE* file = fmemopen(bytes.data(), size == 0 ? 1 : size, "rb");
    if (!file)
        return 0;
    zd::audio::WavMeasurement measurement;
    if (zd::audio::measureWav(file, measurement) == zd::audio::WavProblem::None)
        (void)zd::audio::wavCdBytes(measurement);
    std::fclose(file);
    return 0;
}
