#pragma once

#include "core/layout/LayoutEntry.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zd::core {

struct SearchTags {
    std::string title;
    std::string artist;
    std::string album;
};

// What the folder search needs from the audio side: tags for matching, and an entry with a
// length estimated from the file size. Implemented over the tag reader and EstimateMpeg.
class SearchCatalog {
public:
    virtual ~SearchCatalog() = default;
    // Empty tags when the file has none or they cannot be read.
    virtual SearchTags readTags(std::filesystem::path const& path) = 0;
    virtual LayoutEntry estimate(std::filesystem::path const& path, std::uint64_t size) = 0;
};

// Where found files go. Called on the search or listing thread.
class SearchResults {
public:
    virtual ~SearchResults() = default;
    virtual void found(LayoutEntry entry) = 0;
    // Once per search or listing, stopped or not, with the number of files found.
    virtual void finished(int count) = 0;
};

}
