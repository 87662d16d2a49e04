#include "support/WavFile.h"

namespace zd::test {

namespace {

void put16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

}

std::string wavBytes(int rate, int channels, std::vector<std::int16_t> const& samples)
{
    std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (auto sample : samples)
        put16(out, static_cast<std::uint16_t>(sample));
    return out;
}

std::vector<std::int16_t> rampSamples(int frames, int channels, int start, int step)
{
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames * channels));
    int value = start;
    for (int i = 0; i < frames; ++i) {
        auto left = static_cast<std::int16_t>(value);
        samples.push_back(left);
        if (channels == 2)
            samples.push_back(static_cast<std::int16_t>(-left));
        value += step;
        if (value > 30000)
            value -= 60000;
    }
    return samples;
}

}
