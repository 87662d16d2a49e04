#pragma once

#include <cstdint>
#include <string>

namespace zd::core {

// Bytes of CD audio (44100 Hz, 16-bit, stereo) per second; every track length is a whole number
// of these.
inline constexpr std::uint32_t kCdBytesPerSecond = 176400;

// Title, artist, album and path keep at most this many bytes, cut on a UTF-8 boundary.
inline constexpr std::size_t kLayoutTextLimit = 259;
// The format description keeps at most this many bytes.
inline constexpr std::size_t kFormatInfoLimit = 255;

// What kind of file a track comes from.
enum class SourceType : std::uint8_t {
    None = 0,
    Mpeg = 1,
    Wav = 2,
};

// Whether a track length comes from a full measurement or from the file size alone.
enum class LengthKind : int {
    Estimated = 0,
    Measured = 1,
};

// One track of the CD layout, one per row of the track list. A plain record: it is built by the
// probe on a worker thread and then belongs to the row that shows it.
struct LayoutEntry {
    std::string title;  // from the ID3 title, else empty (shown as the file name)
    std::string artist; // may be empty
    std::string album;  // may be empty
    std::uint32_t cdBytes { 0 }; // length as CD audio bytes, a whole number of seconds
    std::string path;   // full path of the source file
    SourceType type { SourceType::None };
    std::string formatInfo; // multi-line description of the source format
    int marker { 0 };   // supplied by the caller of the probe and copied unchanged
    // Kept by the burn job once it has converted the track: a converted flag and two values
    // that belong to it. Zero in a new entry.
    int burnConverted { 0 };
    int burnValue1 { 0 };
    int burnValue2 { 0 };
    int checked { 0 };  // 1: the row belongs to the layout; 0: a search result
    LengthKind measured { LengthKind::Estimated };
};

}
