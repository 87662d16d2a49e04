#pragma once

#include "core/base/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zd::audio {

// The tag texts a track shows, as UTF-8.
struct TagTexts {
    std::string title;  // ID3v2 TIT2, else the ID3v1 title
    std::string artist; // ID3v2 TPE1 (lead artist), else the ID3v1 artist
    std::string album;  // ID3v2 TALB, else the ID3v1 album
};

// What the probe needs from the tags of an MPEG audio file.
struct TrackTags {
    TagTexts texts;
    // Bytes taken by an ID3v2 tag at the very start of the file (header, frames, padding and
    // footer); 0 when the file does not start with one. The audio starts behind these bytes.
    std::uint32_t id3v2Size { 0 };
};

// Reads the ID3v1/ID3v2 tags of an MPEG audio file. Never fails: a file whose tags cannot be
// read (missing, unreadable, damaged) gives empty texts and the size of whatever ID3v2 header is
// found, so the file can still be measured from its audio.
TrackTags readTrackTags(std::filesystem::path const& path);

// Writes edited texts back into the file's tags: the ID3v2 tag is created when missing and
// keeps its version (2.3 or 2.4), an existing ID3v1 tag gets the same texts. The file is
// rewritten through a temporary copy beside it that replaces the original only when complete.
Status writeTrackTags(std::filesystem::path const& path, TagTexts const& texts);

}
