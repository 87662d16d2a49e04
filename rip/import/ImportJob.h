#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace zd::rip {

// One ticked track to extract, in row order.
struct ImportJob {
    int row { 0 };                  // the row's item data, counting from 0
    std::int32_t startSector { 0 }; // the track's first sector
    std::int32_t endSector { 0 };   // the next track's (or the lead-out's) first sector, not read
    // The lowest sector the warm-up read may touch: 0, or the end of a data track just before
    // this track, because audio reads into a data track fail on many drives.
    std::int32_t warmUpFloor { 0 };
    std::string title;              // the row's Title column
    std::string artist;             // the disc's artist
    std::string album;              // the disc's album
};

// Titles, artists and albums of a job keep at most this many bytes, cut on a UTF-8 boundary.
inline constexpr std::size_t kImportTextLimit = 259;

// A finished WAV file, handed to the CD layout with the disc's artist and album.
struct ExtractedFile {
    std::filesystem::path path;
    std::string artist;
    std::string album;

    bool operator==(ExtractedFile const&) const = default;
};

}
