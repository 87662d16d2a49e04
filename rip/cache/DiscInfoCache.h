#pragma once

#include "core/base/Error.h"
#include "rip/cddb/CddbRecords.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd::core {
struct Settings;
}

namespace zd::rip {

// Whether the cache is read and written (the CDPlayerINI setting). The cache disc id is computed
// either way.
enum class CacheUse { Off, On };

CacheUse cacheUseFrom(core::Settings const& settings);

// What the cache knows about a disc.
struct CachedDiscInfo {
    std::optional<std::string> artist;      // the dialog's artist, when the cache has one
    std::optional<std::string> album;       // the dialog's album, when the cache has one
    std::optional<std::string> windowTitle; // ImportTitleWithDisc with "artist / album", when either exists
    std::vector<std::optional<std::string>> rowTitles; // one per row: its new Title, or nothing
};

// The local disc information cache, "Cdplayer.ini": one section per disc named by
// cacheSectionName, with the keys Artist, Title, "0", "1", ... (track titles) and NumTracks.
class DiscInfoCache {
public:
    DiscInfoCache(std::filesystem::path file, CacheUse use);

    // Reads the disc's artist, album and the titles of rows 0 to rowCount - 1. A missing or
    // unreadable file, section or key reads as empty and changes nothing.
    CachedDiscInfo load(std::uint32_t cacheDiscId, int rowCount) const;

    // Writes what a CDDB read found: Artist, Title, one key per track title in reply order, and
    // NumTracks. Other keys and sections stay as they were. Writes nothing when the cache is off,
    // and leaves a file that cannot be read untouched (the error says why).
    Status store(std::uint32_t cacheDiscId, std::string_view artist, std::string_view album,
        std::vector<CddbTrackTitle> const& titles) const;

    std::filesystem::path const& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    CacheUse m_use;
};

// Values come back through a 255-byte buffer: at most 254 bytes.
inline constexpr std::size_t kCacheValueLimit = 254;

}
