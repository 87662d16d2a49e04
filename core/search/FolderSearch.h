#pragma once

#include "core/search/SearchCatalog.h"
#include "core/sync/Worker.h"

#include <filesystem>
#include <string>

namespace zd::core {

// Which texts a search text is looked for in (the All, Title and Artist buttons).
enum class SearchField { All, Title, Artist, None };

struct SearchRequest {
    std::filesystem::path folder;
    std::string text; // at most 255 characters; empty matches every file
    SearchField field { SearchField::All };
};

// Files of this size or smaller are never found by a search (they are rarely songs).
inline constexpr std::uint64_t kSearchMinimumBytes = 64000;

// The match rule: the case-folded text (any script) occurs in the case-folded path, title, artist or album
// (All), in the artist (Artist) or in the title (Title). Tags are read only when needed.
bool matchesSearch(SearchRequest const& request, std::filesystem::path const& path, SearchCatalog& catalog);

// A recursive MP3 search on its own thread: depth first, names in sorted order, files above
// 64000 bytes whose name ends in ".mp3" (any case). Folders are visited once even when symbolic
// links lead back to them; unreadable folders are skipped.
class FolderSearch {
public:
    FolderSearch(SearchCatalog& catalog, SearchResults& results);
    FolderSearch(FolderSearch const&) = delete;
    FolderSearch& operator=(FolderSearch const&) = delete;

    // Starts a search; a running one is stopped first.
    void start(SearchRequest request);
    // Asks the search to stop; it still reports `finished` with what it found so far.
    void stop();
    // Waits for the thread to end.
    void wait();

private:
    void run(SearchRequest const& request, Event const& stop);

    SearchCatalog& m_catalog;
    SearchResults& m_results;
    Worker m_worker;
};

// Lists the MP3 files directly inside one folder, on its own thread: no size limit, no tags.
class FolderListing {
public:
    FolderListing(SearchCatalog& catalog, SearchResults& results);
    FolderListing(FolderListing const&) = delete;
    FolderListing& operator=(FolderListing const&) = delete;

    // Stops a running listing (waiting until it has ended), then lists `folder`.
    void start(std::filesystem::path folder);
    // Stops a running listing and waits until it has ended.
    void stop();
    void wait();

private:
    SearchCatalog& m_catalog;
    SearchResults& m_results;
    Worker m_worker;
};

}
