/*
 * Turns the paths handed to the program into a flat list of files. expandPaths takes the inputs in
 * order: folders go to collectFolder, which recurses depth first; a playlist is replaced by the
 * files readPlaylist returns; any other path is kept as given. One set of canonical paths is
 * shared by every folder walk in a call, so a folder reached twice, through a link or a repeated
 * input, is walked once. Both functions check the optional stop event between entries and return
 * what they have gathered so far.
 */
#include "core/layout/DroppedPaths.h"

#include "core/layout/AddWorker.h"
#include "core/playlist/PlaylistPaths.h"
#include "core/playlist/PlaylistReader.h"
#include "core/text/Text.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace zd::core {

namespace {

bool stopped(Event const* stop) { return stop && stop->isSet(); }

// Depth first, each folder's entries in name order, so a dropped album keeps its track order.
void collectFolder(std::filesystem::path const& folder, std::set<std::filesystem::path>& seen, Event const* stop, ExpandedPaths& out)
{
    std::error_code error;
    // The canonical form resolves links, so the seen set catches a folder reached by another path;
    // a folder that cannot be resolved is skipped with no failure text.
    auto canonical = std::filesystem::canonical(folder, error);
    if (error || !seen.insert(canonical).second)
        return;
    std::vector<std::filesystem::path> names;
    // An error from opening the folder or from any step ends the listing; the folder then counts
    // as one failure and none of its names are kept.
    for (std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path());
    if (error) {
        out.failures.push_back(folder.string() + ": " + error.message());
        return;
    }
    // All names share one parent, so sorting whole paths orders them by file name.
    std::sort(names.begin(), names.end());
    for (auto const& path : names) {
        if (stopped(stop))
            return;
        std::error_code statError;
        // A stat error makes is_directory false, so the path falls to the extension test; files
        // other than WAV and MP3 are dropped silently.
        if (std::filesystem::is_directory(path, statError))
            collectFolder(path, seen, stop, out);
        else if (trackKindOf(path) != TrackKind::Unsupported)
            out.files.push_back(path);
    }
}

}

ExpandedPaths expandPaths(std::vector<std::filesystem::path> const& inputs, Event const* stop)
{
    ExpandedPaths out;
    std::set<std::filesystem::path> seen;
    for (auto const& input : inputs) {
        if (stopped(stop))
            break;
        std::filesystem::path path = std::filesystem::absolute(input);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            collectFolder(path, seen, stop, out);
            continue;
        }
        // Unlike files found in folders, a named file is kept whatever its extension; the add
        // worker logs unsupported ones when it handles them.
        if (playlistFormatOf(path) == PlaylistFormat::None) {
            out.files.push_back(path);
            continue;
        }
        auto listed = readPlaylist(path);
        if (!listed.ok()) {
            // Trimming strips surrounding whitespace from the reader's text before it joins the
            // failures.
            out.failures.emplace_back(text::trim(listed.error().text));
            continue;
        }
        for (auto& file : listed.value())
            out.files.push_back(std::move(file));
    }
    return out;
}

}
