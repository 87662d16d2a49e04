/*
 * Implements the probe command: each file named on the command line is examined according to its
 * track kind and printed either as an indented text block or as one element of a JSON array. WAV
 * files are probed in full; MPEG files are probed with the decoder watchdog limit from the
 * settings or, with --estimate, estimated from their size alone. A file that cannot be probed
 * still gets a record carrying its error message, and any such file makes the command exit with 1.
 */
#include "audio/probe/ProbeMpeg.h"
#include "audio/probe/ProbeWav.h"
#include "cli/Args.h"
#include "core/app/AppPaths.h"
#include "core/app/Application.h"
#include "core/layout/AddWorker.h"
#include "core/layout/LayoutText.h"
#include "core/strings/Language.h"
#include "core/text/Json.h"
#include "core/text/Text.h"

#include <iostream>
#include <system_error>

namespace zd::cli {

namespace {

enum class Lengths { Measure, Estimate };

Result<core::LayoutEntry> probeFile(std::string const& path, Lengths lengths, int resyncLimit)
{
    core::AddRequest request { path, "", "", true };
    switch (core::trackKindOf(path)) {
    case core::TrackKind::Wav:
        return audio::probeWav(request);
    case core::TrackKind::Mpeg:
        // Estimation needs only the file size, so a file whose size cannot be read is reported as
        // one that cannot be opened.
        if (lengths == Lengths::Estimate) {
            std::error_code error;
            auto size = std::filesystem::file_size(path, error);
            if (error)
                return Error::io(core::langFormat(core::StringId::CannotOpenFile, path.c_str()));
            return audio::estimateMpeg(path, size);
        }
        return audio::probeMpeg(request, resyncLimit);
    case core::TrackKind::Unsupported:
        break;
    }
    // Unsupported kinds break out of the switch and end here.
    return Error::unsupported(core::langFormat(core::StringId::FileFormatNotSupported, path.c_str()));
}

// The messages of the string table end in a line feed or not; one line each here.
std::string oneLine(std::string const& message)
{
    return std::string(core::text::trim(message));
}

std::string lengthColumn(core::LayoutEntry const& entry)
{
    // Any whitespace around the text from lengthText is trimmed, so the column value starts and
    // ends with a character.
    return std::string(core::text::trim(lengthText(entry)));
}

void printText(core::LayoutEntry const& entry)
{
    std::cout << entry.path << '\n'
              << "  title   " << core::displayTitle(entry) << '\n'
              << "  artist  " << entry.artist << '\n'
              << "  album   " << entry.album << '\n'
              << "  length  " << lengthColumn(entry) << (entry.measured == core::LengthKind::Measured ? " (measured)" : " (estimated)") << '\n';
    // The format text is several lines with tabs, as the property sheet shows it.
    std::string info = entry.formatInfo;
    std::string prefix = "  format  ";
    std::size_t start = 0;
    // start may equal info.size() after a trailing line feed; that last piece is empty and is
    // skipped. Example: "a\n\tb\n" prints "  format  a", then "          \tb", then finds an empty
    // piece and stops.
    while (start <= info.size()) {
        std::size_t end = info.find('\n', start);
        std::string line = info.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty())
            std::cout << prefix << line << '\n';
        // After the first line the label becomes ten blanks, the width of "  format  ", so the
        // later lines line up under the first.
        prefix = "          ";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void printJson(std::string const& path, Result<core::LayoutEntry> const& entry, char const* separator)
{
    std::cout << separator << "  {\"path\": " << core::json::quote(path);
    if (!entry) {
        // A failed probe gives an object with only path and error, still one element of the array.
        std::cout << ", \"error\": " << core::json::quote(oneLine(entry.error().text)) << "}";
        return;
    }
    std::cout << ", \"title\": " << core::json::quote(core::displayTitle(*entry)) << ", \"artist\": " << core::json::quote(entry->artist)
              << ", \"album\": " << core::json::quote(entry->album) << ", \"type\": " << core::json::quote(entry->type == core::SourceType::Wav ? "wav" : "mp3")
              << ", \"cdBytes\": " << entry->cdBytes << ", \"seconds\": " << entry->cdBytes / core::kCdBytesPerSecond
              << ", \"length\": " << core::json::quote(lengthColumn(*entry)) << ", \"measured\": " << (entry->measured == core::LengthKind::Measured ? "true" : "false")
              << ", \"format\": " << core::json::quote(entry->formatInfo) << "}";
}

}

int runProbe(Args& args)
{
    bool asJson = args.flag("--json");
    Lengths lengths = args.flag("--estimate") ? Lengths::Estimate : Lengths::Measure;
    auto files = args.positionals();
    if (args.failed())
        return usageError("probe", args.error());
    if (files.empty())
        return usageError("probe", "no file given");

    // Settings are loaded only after the arguments have been checked, since only the decoder
    // watchdog value is needed.
    core::Startup startup = core::startUp(core::AppPaths::forRunningProgram());
    int const resyncLimit = startup.settings.mp3DecoderWatchDog;

    bool anyFailed = false;
    // The first element is preceded by "[\n" and every later one by ",\n". Two files give "[\n
    // {...},\n  {...}", closed by "\n]\n" below.
    char const* separator = "[\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto entry = probeFile(files[i], lengths, resyncLimit);
        // A failure is remembered but does not stop the loop; every file is still printed.
        anyFailed = anyFailed || !entry;
        if (asJson) {
            printJson(files[i], entry, separator);
            separator = ",\n";
            continue;
        }
        // Text records are separated by one blank line.
        if (i > 0)
            std::cout << '\n';
        if (entry)
            printText(*entry);
        else
            std::cout << files[i] << "\n  error   " << oneLine(entry.error().text) << '\n';
    }
    if (asJson)
        std::cout << (files.empty() ? "[" : "\n") << "]\n";
    // Exit status 1 means at least one file could not be probed.
    return anyFailed ? 1 : 0;
}

}
