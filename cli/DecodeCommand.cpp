#include "audio/feed/Mp3Feeds.h"
#include "audio/feed/WavFeeds.h"
#include "audio/normalize/NormalizePass.h"
#include "audio/wav/WavWriter.h"
#include "cli/Args.h"
#include "core/app/Application.h"
#include "core/layout/AddWorker.h"
#include "core/text/Text.h"
#include "disc/CdLimits.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

namespace zd::cli {

namespace {

class Reports final : public audio::FeedEvents {
public:
    void failed(std::string const& text) override { m_failure = text; }
    std::string const& failure() const { return m_failure; }

private:
    std::string m_failure;
};

struct DecodeOptions {
    bool normalize { false };
    std::optional<std::uint64_t> startOffset; // bytes of CD audio
    int resyncLimit { core::kMinDecoderWatchDog };
    audio::NormalizeOptions levels;
};

// Runs one track's feed on its own thread and writes its blocks, as a burn would receive them.
Status renderTrack(audio::NormalizeTrack const& track, DecodeOptions const& options, audio::WavWriter& out)
{
    audio::PcmQueue queue;
    core::Event stop;
    Reports reports;
    audio::FeedTarget target { queue, stop, reports };
    audio::TrackGain gain = audio::trackGain(track, options.normalize, options.levels);
    core::TrackKind kind = core::trackKindOf(track.path);
    if (kind == core::TrackKind::Unsupported)
        return Error::unsupported(std::string(core::text::trim(core::langFormat(core::StringId::FileFormatNotSupported, track.path.c_str()))));

    // Set once the feed has ended: the blocks it left are taken, then the loop ends.
    core::Event fed;
    std::thread feeder([&] {
        if (kind == core::TrackKind::Wav) {
            if (options.startOffset)
                audio::playerFeedWav(track.path, *options.startOffset, target);
            else
                audio::burnFeedWav(track.path, gain, target);
        } else if (options.startOffset) {
            audio::playerFeedMp3(track.path, *options.startOffset, target, options.resyncLimit);
        } else {
            audio::burnFeedMp3(track.path, gain, target, options.resyncLimit);
        }
        fed.set();
    });
    Status written;
    while (auto block = queue.pop(fed)) {
        if (written.ok())
            written = out.write(block->samples.data(), block->length);
        if (!written.ok())
            stop.set();
        if (block->kind == audio::BlockKind::TrackEnd)
            break;
    }
    feeder.join();
    if (!reports.failure().empty())
        return Error::io(std::string(core::text::trim(reports.failure())));
    return written;
}

std::filesystem::path temporaryBeside(std::filesystem::path const& path)
{
    return path.parent_path() / ("." + path.filename().string() + ".part");
}

// Writes the tracks into one WAV file through a temporary file renamed when complete.
Status renderFile(std::vector<audio::NormalizeTrack> const& tracks, DecodeOptions const& options, std::filesystem::path const& output)
{
    auto temporary = temporaryBeside(output);
    audio::WavWriter out;
    if (auto status = out.open(temporary); !status.ok())
        return status;
    Status result;
    for (auto const& track : tracks) {
        result = renderTrack(track, options, out);
        if (!result.ok())
            break;
    }
    if (result.ok())
        result = out.finish();
    std::error_code ignored;
    if (!result.ok()) {
        std::filesystem::remove(temporary, ignored);
        return result;
    }
    std::filesystem::rename(temporary, output, ignored);
    if (ignored)
        return Error::io("Can't rename " + temporary.string() + " to " + output.string() + ": " + ignored.message());
    return {};
}

// A WAV needs its sizes in the header, which a pipe cannot go back to: the WAV is written to a
// temporary file first and then copied to standard output.
Status renderToStandardOutput(std::vector<audio::NormalizeTrack> const& tracks, DecodeOptions const& options)
{
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    std::string pattern = (folder / "zudevadud-decode-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return Error::io("Can't create a temporary file in " + folder.string() + ": " + std::strerror(errno));
    ::close(fd);
    std::filesystem::path const temporary = pattern;
    Status status = renderFile(tracks, options, temporary);
    if (status.ok()) {
        std::ifstream in(temporary, std::ios::binary);
        std::cout << in.rdbuf();
        std::cout.flush();
        if (!in || !std::cout)
            status = Error::io("Can't write the WAV to standard output");
    }
    std::filesystem::remove(temporary, error);
    return status;
}

// "NAME.wav", or "NAME (2).wav", "NAME (3).wav", ... when an earlier input of the same name took
// it, so that inputs from different folders never overwrite each other's output.
std::string distinctName(std::string const& stem, std::set<std::string>& taken)
{
    std::string name = stem + ".wav";
    for (int n = 2; !taken.insert(name).second; ++n)
        name = stem + " (" + std::to_string(n) + ").wav";
    return name;
}

}

int runDecode(Args& args)
{
    DecodeOptions options;
    options.normalize = args.flag("--normalize");
    bool join = args.flag("--join");
    auto output = args.option("-o");
    auto start = args.option("--start");
    auto inputs = args.positionals();
    if (args.failed())
        return usageError("decode", args.error());
    if (inputs.empty() || !output)
        return usageError("decode", "name the inputs and -o OUTPUT");
    // The player's feed, which --start uses, plays without normalization: a gain would be
    // printed and never applied.
    if (start && options.normalize)
        return usageError("decode", "--normalize and --start do not go together: the player's feed does not normalize");
    bool const toStandardOutput = *output == "-";
    if (toStandardOutput && inputs.size() > 1 && !join)
        return usageError("decode", "-o - writes one WAV: with several inputs add --join");
    if (start) {
        char* end = nullptr;
        double seconds = std::strtod(start->c_str(), &end);
        if (end == start->c_str() || *end || seconds < 0 || seconds > 100 * 60)
            return usageError("decode", "--start wants seconds from 0 to 6000");
        // Start on a whole CD frame (1/75 s), as the player's position does.
        options.startOffset = static_cast<std::uint64_t>(seconds * disc::Msf::kFramesPerSecond) * disc::kSectorBytes;
    }

    core::Startup startup = core::startUp(core::AppPaths::forRunningProgram());
    options.resyncLimit = startup.settings.mp3DecoderWatchDog;
    options.levels = { startup.settings.normalizeOnlyOutsideLimits, startup.settings.normalizeRatio, startup.settings.maxRatio,
        startup.settings.minRatio };

    std::vector<audio::NormalizeTrack> tracks;
    for (auto const& input : inputs)
        tracks.push_back({ std::filesystem::absolute(input), 0, false, false });

    if (options.normalize) {
        core::Event stop;
        Reports reports;
        std::uint64_t scanned = 0;
        if (audio::normalizePass(tracks, options.levels, scanned, stop, reports, options.resyncLimit) != audio::FeedResult::Done)
            return fail(std::string(core::text::trim(reports.failure())));
        for (auto const& track : tracks) {
            audio::TrackGain gain = audio::trackGain(track, true, options.levels);
            std::cerr << track.path.filename().string() << ": peak " << track.peak
                      << (gain.apply ? core::text::format(", gain %.4f", gain.gain) : std::string(", left as it is")) << '\n';
        }
    }

    std::filesystem::path out = *output;
    if (toStandardOutput) {
        if (auto status = renderToStandardOutput(tracks, options); !status.ok())
            return fail(status.error().text);
        return 0;
    }
    if (tracks.size() == 1 || join) {
        if (auto status = renderFile(tracks, options, out); !status.ok())
            return fail(status.error().text);
        std::cout << out.string() << '\n';
        return 0;
    }
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (!std::filesystem::is_directory(out, error))
        return fail("with several inputs, -o names a folder (or use --join): " + out.string());
    int failures = 0;
    std::set<std::string> taken;
    for (auto const& track : tracks) {
        auto file = out / distinctName(track.path.stem().string(), taken);
        if (auto status = renderFile({ track }, options, file); !status.ok()) {
            std::cerr << status.error().text << '\n';
            ++failures;
            continue;
        }
        std::cout << file.string() << '\n';
    }
    return failures ? 1 : 0;
}

}
