#pragma once

#include "disc/cdtext/CdTextPack.h"
#include "disc/cue/ImageLayout.h"
#include "emulator/recorder/RecorderOptions.h"
#include "emulator/recorder/Refusal.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zd::emulator {

// The files of a disc being recorded. The program area and the sub-channel go to temporary
// files ("... .bin.part") while the burn runs; only `finish` gives the image its names, the
// .cue last, so an interrupted or failed burn never leaves an image that looks complete. The
// destructor removes whatever temporary files remain.
class ImageFiles {
public:
    // Creates `dir` with its parents and the temporary files of a new image in it. A folder
    // that cannot be written is DATA PROTECT / write protected; other failures are MEDIUM ERROR.
    static std::optional<Refusal> create(std::filesystem::path const& dir, bool withSubChannel, std::unique_ptr<ImageFiles>& files);
    ~ImageFiles();
    ImageFiles(ImageFiles const&) = delete;
    ImageFiles& operator=(ImageFiles const&) = delete;

    // Refuses when the folder's file system has less than `bytes` free for the image.
    std::optional<Refusal> checkRoom(std::uint64_t bytes) const;

    std::optional<Refusal> appendAudio(std::span<std::uint8_t const> sectors);
    std::optional<Refusal> appendSilence(int sectors);
    std::optional<Refusal> appendSubChannel(std::span<std::uint8_t const> bytes);

    // Writes NAME.cdt (the packs, when there are any) and NAME.cue and renames every file to
    // NAME.*, where NAME is `baseName`, or "baseName (2)", "(3)"... when files of that name
    // exist: nothing is overwritten.
    std::optional<Refusal> finish(std::string const& baseName, disc::ImageLayout const& layout, std::span<disc::CdTextPack const> packs,
        RecordedImage& image);

private:
    ImageFiles(std::filesystem::path dir, std::string stem);
    std::filesystem::path temporary(char const* extension) const;
    std::optional<Refusal> append(int fd, std::span<std::uint8_t const> bytes, char const* what);
    std::optional<Refusal> writeWholeFile(std::filesystem::path const& path, std::string_view bytes);
    // Tries one name; EEXIST when one of its files exists already.
    int tryName(std::string const& name, disc::ImageLayout const& layout, std::span<disc::CdTextPack const> packs, RecordedImage& image,
        std::optional<Refusal>& refusal);

    std::filesystem::path m_dir;
    std::string m_stem; // temporary names: m_stem + ".bin.part" and so on
    int m_bin { -1 };
    int m_sub { -1 };
    bool m_hasSub { false };
    std::int64_t m_sectors { 0 };
};

// "Zudevadud YYYY-MM-DD HHMMSS" of the local time `time`.
std::string imageBaseName(std::time_t time);

}
