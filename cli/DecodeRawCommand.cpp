#include "audio/decoder/FileDecoder.h"
#include "audio/decoder/MpegTables.h"
#include "cli/Args.h"
#include "core/app/AppPaths.h"
#include "core/settings/SettingsStore.h"

#include <cstdio>
#include <iostream>

namespace zd::cli {

namespace {

char const* versionName(int versionCode)
{
    switch (versionCode) {
    case audio::kVersionMpeg1: return "MPEG-1";
    case audio::kVersionMpeg2: return "MPEG-2";
    case audio::kVersionMpeg25: return "MPEG-2.5";
    default: return "reserved";
    }
}

char const* layerName(int layerCode)
{
    switch (layerCode) {
    case audio::kLayerI: return "Layer I";
    case audio::kLayerII: return "Layer II";
    case audio::kLayerIII: return "Layer III";
    default: return "reserved";
    }
}

}

// Decodes an MPEG audio file with the decoder's own output: 16-bit signed little-endian at the
// stream's rate with its channels, nothing resampled.
int runDecodeRaw(Args& args)
{
    bool const info = args.flag("--info");
    auto output = args.option("-o");
    auto words = args.positionals();
    if (args.failed())
        return usageError("decode-raw", args.error());
    if (words.size() != 1)
        return usageError("decode-raw", "give exactly one input file");
    if (!output && !info)
        return usageError("decode-raw", "give -o OUT.pcm (or -o - for standard output) or --info");

    FILE* out = nullptr;
    bool toStdout = output && *output == "-";
    if (output) {
        out = toStdout ? stdout : std::fopen(output->c_str(), "wb");
        if (!out)
            return fail("cannot create " + *output);
    }
    audio::FileDecodeOptions options;
    options.resyncLimit = core::SettingsStore(core::AppPaths::forRunningProgram()).load().mp3DecoderWatchDog;
    auto summary = audio::decodeMpegFile(words[0], options, [&](std::span<std::uint8_t const> pcm) -> Status {
        // The decoder writes native 16-bit values; on a big-endian host they would need swapping.
        if (out && std::fwrite(pcm.data(), 1, pcm.size(), out) != pcm.size())
            return Error::io("cannot write " + *output);
        return {};
    });
    bool closedOk = true;
    if (out && !toStdout)
        closedOk = std::fclose(out) == 0;
    else if (out)
        closedOk = std::fflush(out) == 0;
    if (!summary)
        return fail(summary.error().text);
    if (!closedOk)
        return fail("cannot write " + *output);
    if (info) {
        std::ostream& text = toStdout ? std::cerr : std::cout;
        auto const& h = summary->firstHeader;
        text << "layer: " << layerName(h.layerCode) << "\n"
             << "version: " << versionName(h.versionCode()) << "\n"
             << "rate: " << summary->info.sampleRate << "\n"
             << "channels: " << summary->info.channels << "\n"
             << "frames: " << summary->frames << "\n";
    }
    return 0;
}

}
