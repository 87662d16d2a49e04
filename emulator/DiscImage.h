#pragma once

#include "core/base/Error.h"
#include "disc/cue/CueFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace zd::emulator {

// Where a track lies on the emulated disc.
struct DiscTrack {
    int number { 0 };
    std::uint8_t control { 0 };
    std::int32_t startLba { 0 };   // INDEX 01
    std::int32_t pauseLba { 0 };   // INDEX 00, or the start when the track has no pause
    bool audio { true };
};

// The layout a READ TOC reports.
struct DiscLayout {
    std::vector<DiscTrack> tracks;
    std::int32_t leadOutLba { 0 };

    int firstTrack() const { return tracks.empty() ? 0 : tracks.front().number; }
    int lastTrack() const { return tracks.empty() ? 0 : tracks.back().number; }
    // The track holding `lba`, or null outside the program area.
    DiscTrack const* trackAt(std::int32_t lba) const;
};

// A disc image: a CUE sheet and its BINARY files of 2352-byte sectors, played as a CD whose
// program area starts with the first file at address 0.
class DiscImage {
public:
    // Reads the CUE sheet and checks every file it names: each must exist (looked for beside the
    // sheet, under the name given or its last path part, else the one file there whose name
    // matches without regard to case) and hold whole 2352-byte sectors, and
    // every track must start inside its file.
    static Result<DiscImage> open(std::filesystem::path const& cuePath);

    DiscImage(DiscImage&&) noexcept;
    DiscImage& operator=(DiscImage&&) noexcept;
    ~DiscImage();

    DiscLayout const& layout() const { return m_layout; }
    disc::CueFile const& cue() const { return m_cue; }
    std::filesystem::path const& cuePath() const { return m_cuePath; }
    // What the reading of the sheet took on trust, for the log (a file found under another
    // letter case).
    std::vector<std::string> const& notes() const { return m_notes; }

    // Copies `count` sectors from `lba` into `out` (count x 2352 bytes), across files as needed.
    Status readSectors(std::int32_t lba, std::int32_t count, std::span<std::uint8_t> out) const;

private:
    struct ImageFile {
        std::filesystem::path path;
        std::int32_t startLba { 0 };
        std::int32_t sectors { 0 };
        int fd { -1 };
    };

    DiscImage() = default;
    void closeFiles();

    std::filesystem::path m_cuePath;
    disc::CueFile m_cue;
    std::vector<ImageFile> m_files;
    DiscLayout m_layout;
    std::vector<std::string> m_notes;
};

}
