/*
 * Implements the search command: it checks that exactly one existing folder is given, makes its
 * path absolute and either lists every file found under it (--list) or searches it for a text in
 * all fields, titles only or artists only. Results arrive through Printer's found callback, which
 * writes each entry as a text line or a JSON array element under a mutex, so calls that overlap do
 * not interleave their output. The command waits for the listing or search to end before closing
 * the array, and exits with 0 whether or not anything was found.
 */
#include "audio/probe/AudioProbe.h"
#include "cli/Args.h"
#include "core/app/Application.h"
#include "core/layout/LayoutText.h"
#include "core/search/FolderSearch.h"
#include "core/strings/Language.h"
#include "core/text/Json.h"
#include "core/text/Text.h"

#include <iostream>
#include <mutex>

namespace zd::cli {

namespace {

class Printer final : public core::SearchResults {
public:
    explicit Printer(bool asJson) : m_json(asJson) { }

    void found(core::LayoutEntry entry) override
    {
        std::lock_guard lock(m_mutex);
        if (m_json) {
            // The first element is preceded by "\n" and later ones by ",\n": two results give "[\n
            // {...},\n  {...}\n]\n".
            std::cout << (m_count ? ",\n" : "\n") << "  {\"path\": " << core::json::quote(entry.path) << ", \"title\": " << core::json::quote(core::displayTitle(entry))
                      << ", \"artist\": " << core::json::quote(entry.artist) << ", \"album\": " << core::json::quote(entry.album)
                      << ", \"estimatedSeconds\": " << entry.cdBytes / core::kCdBytesPerSecond << "}";
        } else {
            std::cout << lengthText(entry) << "  " << core::displayTitle(entry);
            if (!entry.artist.empty())
                std::cout << " / " << entry.artist;
            std::cout << "  (" << entry.path << ")\n";
        }
        ++m_count;
    }
    // count() returns the total passed to finished, not the number of found calls counted in
    // m_count.
    void finished(int count) override { m_finished = count; }
    int count() const { return m_finished; }

private:
    std::mutex m_mutex;
    bool m_json;
    int m_count { 0 };
    int m_finished { 0 };
};

}

int runSearch(Args& args)
{
    bool asJson = args.flag("--json");
    bool listOnly = args.flag("--list");
    auto text = args.option("--text").value_or("");
    auto field = args.option("--field").value_or("all");
    auto folders = args.positionals();
    if (args.failed())
        return usageError("search", args.error());
    // Exit status 2 is used both for a wrong number of folders and for a path that is not a
    // folder.
    if (folders.size() != 1)
        return fail(core::langString(core::StringId::SpecifySearchFolder), 2);

    core::SearchField which = core::SearchField::All;
    // Only the three exact words are accepted; anything else, including other letter cases, is a
    // usage error.
    if (field == "title")
        which = core::SearchField::Title;
    else if (field == "artist")
        which = core::SearchField::Artist;
    else if (field != "all")
        return usageError("search", "--field is all, title or artist");

    std::error_code error;
    // The error-code form does not throw; a missing path or one that cannot be checked counts as
    // not a folder.
    if (!std::filesystem::is_directory(folders[0], error))
        return fail(core::langString(core::StringId::SpecifySearchFolder) + " (" + folders[0] + " is not a folder)", 2);
    // The text is matched against whole paths and the paths are printed, as layout and decode
    // print them: a relative folder is taken from the current one.
    std::string const folder = std::filesystem::absolute(folders[0], error).lexically_normal().string();

    core::Startup startup = core::startUp(core::AppPaths::forRunningProgram());
    audio::AudioProbe probe(startup.settings.mp3DecoderWatchDog);
    Printer printer(asJson);
    if (asJson)
        std::cout << "[";
    if (listOnly) {
        core::FolderListing listing(probe, printer);
        listing.start(folder);
        listing.wait();
    } else {
        core::FolderSearch search(probe, printer);
        // The search text is cut to at most 255 bytes by cutUtf8.
        search.start({ folder, core::text::cutUtf8(text, 255), which });
        search.wait();
    }
    if (asJson)
        std::cout << (printer.count() ? "\n]\n" : "]\n");
    // The nothing-found note goes only to standard error and only in text mode, so JSON output
    // stays a valid array.
    if (printer.count() == 0 && !asJson)
        std::cerr << core::langString(core::StringId::NoMp3FileFound) << '\n';
    return 0;
}

}
