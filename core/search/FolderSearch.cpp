/*
 * Finds MP3 files on a worker thread, either recursively with a text match (FolderSearch) or in
 * one folder only (FolderListing). Both read folders through readFolder, which returns sorted
 * entries and stats only links, unknown types and MP3 names. Each hit goes through
 * SearchCatalog::estimate to SearchResults::found, and each run ends with one finished call
 * carrying the count. The stop event is checked between entries, so a stop ends the walk early but
 * finished is still reported.
 */
#include "core/search/FolderSearch.h"

#include "core/text/Text.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace zd::core {

namespace {

struct DirectoryEntry {
    std::string name;
    bool isDirectory { false };
    std::uint64_t size { 0 };
};

bool hasMp3Extension(std::string const& name)
{
    // Compares the last four characters after lower-casing them: "Song.MP3" matches, and so does a
    // name that is only ".mp3".
    return name.size() >= 4 && text::toLower(name.substr(name.size() - 4)) == ".mp3";
}

// The entries of one folder in name order, symbolic links followed; an unreadable folder has
// none, and a stop leaves the rest unread. Sizes are looked up only for MP3 names, the only files
// anybody asks about.
std::vector<DirectoryEntry> readFolder(std::filesystem::path const& folder, Event const& stop)
{
    std::vector<DirectoryEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    int dirFd = ::dirfd(dir);
    while (dirent* item = ::readdir(dir)) {
        if (stop.isSet())
            break;
        std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        DirectoryEntry entry { name, false, 0 };
        bool regular = item->d_type == DT_REG;
        entry.isDirectory = item->d_type == DT_DIR;
        // fstatat with no flags follows links, so a link to a folder counts as a folder. Other
        // regular files keep size 0, which does no harm because only MP3 sizes are read later.
        if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN || (regular && hasMp3Extension(name))) {
            struct stat info {};
            if (::fstatat(dirFd, item->d_name, &info, 0) != 0)
                continue; // a dangling link
            entry.isDirectory = S_ISDIR(info.st_mode);
            regular = S_ISREG(info.st_mode);
            entry.size = static_cast<std::uint64_t>(info.st_size);
        }
        // Sockets, devices and pipes are dropped here.
        if (entry.isDirectory || regular)
            entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Plain byte order, so upper case sorts before lower case: "B.mp3" comes before "a.mp3".
    std::sort(entries.begin(), entries.end(), [](auto const& a, auto const& b) { return a.name < b.name; });
    return entries;
}

bool contains(std::string const& haystack, std::string const& foldedNeedle)
{
    // The needle arrives already folded; only the haystack is folded on each call.
    return text::foldCase(haystack).find(foldedNeedle) != std::string::npos;
}

}

bool matchesSearch(SearchRequest const& request, std::filesystem::path const& path, SearchCatalog& catalog)
{
    // An empty text matches without reading any tags.
    if (request.text.empty())
        return true;
    std::string needle = text::foldCase(request.text);
    switch (request.field) {
    case SearchField::None:
        return false;
    case SearchField::Title:
        return contains(catalog.readTags(path).title, needle);
    case SearchField::Artist:
        return contains(catalog.readTags(path).artist, needle);
    case SearchField::All:
        break;
    }
    // The full path is tested first, folder included, so a text that occurs in the search folder's
    // own path matches every file. Tags are read only when the path does not match.
    if (contains(path.string(), needle))
        return true;
    SearchTags tags = catalog.readTags(path);
    return contains(tags.title, needle) || contains(tags.artist, needle) || contains(tags.album, needle);
}

FolderSearch::FolderSearch(SearchCatalog& catalog, SearchResults& results)
    : m_catalog(catalog)
    , m_results(results)
{
}

void FolderSearch::start(SearchRequest request)
{
    m_worker.requestStop();
    // The request is moved into the lambda, which owns it for the whole walk; SearchWalk keeps
    // only a reference to it.
    m_worker.start([this, request = std::move(request)](Event const& stop) { run(request, stop); });
}

void FolderSearch::stop() { m_worker.requestStop(); }

void FolderSearch::wait() { m_worker.join(); }

namespace {

// One search walk: entries in name order, each folder searched where it stands (depth first).
class SearchWalk {
public:
    SearchWalk(SearchRequest const& request, SearchCatalog& catalog, SearchResults& results, Event const& stop)
        : m_request(request)
        , m_catalog(catalog)
        , m_results(results)
        , m_stop(stop)
    {
    }

    int run()
    {
        walk(m_request.folder);
        return m_count;
    }

private:
    void walk(std::filesystem::path const& folder)
    {
        // Folders reached again through symbolic links are skipped, so loops end.
        struct stat info {};
        // Keyed by device and inode as reported by stat, which follows links, so a link back to an
        // ancestor finds its key already inserted and returns.
        if (::stat(folder.c_str(), &info) != 0 || !m_visited.insert({ info.st_dev, info.st_ino }).second)
            return;
        for (auto const& entry : readFolder(folder, m_stop)) {
            if (m_stop.isSet())
                return;
            std::filesystem::path path = folder / entry.name;
            if (entry.isDirectory) {
                walk(path);
                continue;
            }
            // A file of exactly 64000 bytes is still skipped. The extension is checked again
            // because readFolder also keeps regular files that are not MP3s.
            if (entry.size <= kSearchMinimumBytes || !hasMp3Extension(entry.name))
                continue;
            if (!matchesSearch(m_request, path, m_catalog))
                continue;
            m_results.found(m_catalog.estimate(path, entry.size));
            ++m_count;
        }
    }

    SearchRequest const& m_request;
    SearchCatalog& m_catalog;
    SearchResults& m_results;
    Event const& m_stop;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    int m_count { 0 };
};

}

void FolderSearch::run(SearchRequest const& request, Event const& stop)
{
    int count = SearchWalk(request, m_catalog, m_results, stop).run();
    // Called even after a stop, with the number found up to that point.
    m_results.finished(count);
}

FolderListing::FolderListing(SearchCatalog& catalog, SearchResults& results)
    : m_catalog(catalog)
    , m_results(results)
{
}

void FolderListing::start(std::filesystem::path folder)
{
    // Joins the previous listing before starting, so two listings never report to the results at
    // the same time.
    stop();
    m_worker.start([this, folder = std::move(folder)](Event const& stop) {
        int count = 0;
        for (auto const& entry : readFolder(folder, stop)) {
            if (stop.isSet())
                break;
            // There is no size limit here, unlike the search: any MP3 name that is not a folder is
            // listed.
            if (entry.isDirectory || !hasMp3Extension(entry.name))
                continue;
            m_results.found(m_catalog.estimate(folder / entry.name, entry.size));
            ++count;
        }
        m_results.finished(count);
    });
}

void FolderListing::stop()
{
    m_worker.requestStop();
    m_worker.join();
}

void FolderListing::wait() { m_worker.join(); }

}
