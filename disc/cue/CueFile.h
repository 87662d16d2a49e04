#pragma once

#include "core/base/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd::disc {

// One TRACK of a CUE sheet. Index times are sector counts from the start of the track's file.
struct CueTrack {
    int number { 0 };
    bool audio { true };          // AUDIO; MODE1/2352 and MODE2/2352 are data tracks
    std::uint8_t control { 0 };   // Q CONTROL bits: 0x01 PRE, 0x02 DCP, 0x04 data, 0x08 4CH
    std::size_t file { 0 };       // the file of INDEX 01 (an index into CueFile::files)
    std::optional<std::int32_t> index0;
    std::size_t index0File { 0 }; // the file of INDEX 00, which may be the previous track's
    std::int32_t index1 { -1 };
    std::string title;
    std::string performer;
};

// The parts of a CUE sheet that describe a disc image of 2352-byte sectors: its BINARY files in
// order and their tracks, with the disc's CD-TEXT title and performer.
struct CueFile {
    std::vector<std::string> files; // names as the FILE lines give them
    std::vector<CueTrack> tracks;
    std::string title;
    std::string performer;
    std::string cdTextFile;
    std::string catalog; // 13 digits, or empty without a CATALOG line
};

// Parses CUE sheet text (LF or CR LF lines, an optional UTF-8 byte order mark, keywords in any
// letter case). Errors name the line: a TRACK before any FILE, a file type other than BINARY, a
// track mode other than AUDIO, MODE1/2352 or MODE2/2352, PREGAP/POSTGAP (silence that is not in
// the file), times out of range, track numbers that do not count up by one, a track without
// INDEX 01, index times that go backwards.
Result<CueFile> parseCueFile(std::string_view text);

}
