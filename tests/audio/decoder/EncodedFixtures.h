#pragma once

// Small MPEG audio fixtures made on the fly with Debian's encoders (sox for the signal, lame for
// Layer III, twolame for Layer II). Each is made once per test program in a shared temporary
// folder; a test whose tool is missing skips with a message.

#include "support/Run.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace zd::test {

inline TempDir& fixtureDir()
{
    static TempDir dir;
    return dir;
}

// A WAV of `seconds` at `rate` Hz with `channels`: sines well below 20 kHz, another one on the
// right channel so that channel mix-ups show. `synth` replaces the signal (sox synth arguments
// after the length).
inline std::filesystem::path signalWav(int rate, int channels, double seconds = 1.0, std::string const& synth = {})
{
    std::string signal = !synth.empty() ? synth : channels == 2 ? "sine 440 sine 3100 vol 0.6" : "sine 440 vol 0.6";
    std::string name = "sig_" + std::to_string(rate) + "_" + std::to_string(channels) + "_" + std::to_string(static_cast<int>(seconds * 1000)) + "_" + std::to_string(std::hash<std::string> {}(signal)) + ".wav";
    auto path = fixtureDir() / name;
    if (!std::filesystem::exists(path))
        runCommand("sox -R -D -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -n -b 16 " + shellQuote(path.string()) + " synth " + std::to_string(seconds) + " " + signal);
    return path;
}

// Encodes with a tool's command line ("lame --quiet ... IN OUT"); IN and OUT are replaced.
// Returns an empty path when the encoder failed.
inline std::filesystem::path encode(std::string const& name, std::string const& tool, std::string const& options, std::filesystem::path const& wav)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    auto path = fixtureDir() / name;
    if (!std::filesystem::exists(path)) {
        auto result = runCommand(tool + " " + options + " " + shellQuote(wav.string()) + " " + shellQuote(path.string()));
        if (result.exitStatus != 0 || !std::filesystem::exists(path))
            return {};
    }
    return path;
}

#define ZD_REQUIRE_PROGRAM(name)                                          \
    do {                                                                  \
        if (!::zd::test::haveProgram(name))                               \
            GTEST_SKIP() << name " is not installed: fixture not made";   \
    } while (0)

}
