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
    // The normalization scan's result, recorded by the burn job so that a later burn of the same
    // entry need not scan the track again. Unscanned in a new entry.
    bool peakScanned { false };
    int peak { 0 };          // the largest sample magnitude, 1..32767 once scanned
    bool skipGain { false }; // the peak lies within the limits: the track is fed unscaled
    bool checked { false };  // the row belongs to the layout, not to a search result
    LengthKind measured { LengthKind::Estimated };
};

}
