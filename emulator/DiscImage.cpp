/*
 * Opens a disc image from a CUE sheet. It reads and parses the sheet, locates and sizes each file
 * the sheet names, and lays the files end to end on one address range. It then maps the tracks
 * onto that range and opens the files. readSectors serves a run of sectors by splitting it across
 * the files with pread. The image owns the descriptors: a move hands them over and clears the
 * source's list, and the destructor closes them.
 */
#include "emulator/DiscImage.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zd::emulator {

namespace {

// A CUE sheet is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxCueBytes = 1 << 20;

// The one regular file of `folder` whose name equals `name` without regard to letter case;
// none when there is no such file or more than one.
std::filesystem::path findIgnoringCase(std::filesystem::path const& folder, std::string const& name)
{
    std::error_code ec;
    std::filesystem::path found;
    for (auto const& entry : std::filesystem::directory_iterator(folder, ec)) {
        // Entries with a matching name that are not regular files are skipped and do not count as
        // a second match.
        if (!core::text::equalsIgnoringCase(entry.path().filename().string(), name) || !entry.is_regular_file(ec))
            continue;
        // A second match makes the name ambiguous, so nothing is returned.
        if (!found.empty())
            return {};
        found = entry.path();
    }
    return found;
}

// Where the file a FILE line names lies: under the name given, beside the sheet, or under its
// last path part (sheets written elsewhere carry another system's folders or backslashes). Sheets
// made on systems whose names ignore case often differ from the file in case ("CDDA.BIN" for
// cdda.bin): then the one file of the folder whose name matches without regard to case is
// taken, and `note` says so.
std::filesystem::path findImageFile(std::filesystem::path const& cueDir, std::string const& name, std::string& note)
{
    std::error_code ec;
    std::filesystem::path given(name);
    // An absolute name is taken only where it exists; otherwise the search goes on beside the
    // sheet.
    if (given.is_absolute() && std::filesystem::is_regular_file(given, ec))
        return given;
    if (std::filesystem::is_regular_file(cueDir / given, ec))
        return cueDir / given;
    // Both separators count, so C:\disc\a.bin gives a.bin.
    auto cut = name.find_last_of("/\\");
    std::string const last = cut == std::string::npos ? name : name.substr(cut + 1);
    if (std::filesystem::is_regular_file(cueDir / last, ec))
        return cueDir / last;
    auto matched = findIgnoringCase(cueDir, last);
    // An empty result means no match or an ambiguous one. note is set only on a match.
    if (!matched.empty())
        note = "The CUE sheet names \"" + name + "\"; " + matched.filename().string() + " in " + cueDir.string()
            + " is taken for it (the names differ in letter case).";
    return matched;
}

}

DiscTrack const* DiscLayout::trackAt(std::int32_t lba) const
{
    // Addresses at or past the lead-out belong to no track.
    if (lba < 0 || lba >= leadOutLba)
        return nullptr;
    DiscTrack const* found = nullptr;
    for (auto const& track : tracks) {
        // The starts rise, so the last track starting at or before lba is the one that holds it.
        if (track.startLba <= lba)
            found = &track;
    }
    // An address before the first track's start goes to the first track: sector 0 when track 1
    // starts at 150.
    return found ? found : (tracks.empty() ? nullptr : &tracks.front());
}

DiscImage::DiscImage(DiscImage&& other) noexcept
    : m_cuePath(std::move(other.m_cuePath))
    , m_cue(std::move(other.m_cue))
    , m_files(std::move(other.m_files))
    , m_layout(std::move(other.m_layout))
    , m_notes(std::move(other.m_notes))
{
    // Clearing the source's list keeps its destructor from closing the descriptors now held here.
    other.m_files.clear();
}

DiscImage& DiscImage::operator=(DiscImage&& other) noexcept
{
    if (this != &other) {
        // This image's own descriptors are closed before the other's are taken over.
        closeFiles();
        m_cuePath = std::move(other.m_cuePath);
        m_cue = std::move(other.m_cue);
        m_files = std::move(other.m_files);
        m_layout = std::move(other.m_layout);
        m_notes = std::move(other.m_notes);
        other.m_files.clear();
    }
    return *this;
}

DiscImage::~DiscImage() { closeFiles(); }

void DiscImage::closeFiles()
{
    for (auto& file : m_files) {
        if (file.fd >= 0)
            ::close(file.fd);
        // -1 marks a descriptor as closed, so a second closeFiles does nothing.
        file.fd = -1;
    }
}

Result<DiscImage> DiscImage::open(std::filesystem::path const& cuePath)
{
    std::error_code ec;
    auto cueSize = std::filesystem::file_size(cuePath, ec);
    // A missing sheet gets its own message; other errors carry the system's reason.
    if (ec == std::errc::no_such_file_or_directory)
        return Error::io("The disc image " + cuePath.string() + " is missing");
    if (ec)
        return Error::io("The disc image " + cuePath.string() + " cannot be read: " + ec.message());
    // The size check comes before the read, so a large file given by mistake is never loaded into
    // memory.
    if (cueSize > kMaxCueBytes)
        return Error::format("The disc image " + cuePath.string() + " is not a CUE sheet (it is larger than 1 MB)");
    std::ifstream in(cuePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
        return Error::io("The disc image " + cuePath.string() + " cannot be read");
    auto cue = disc::parseCueFile(text.str());
    // The parser's error kind and position are kept, and its text is prefixed with the sheet's
    // path.
    if (!cue.ok())
        return Error { cue.error().kind, cuePath.string() + ": " + cue.error().text, cue.error().position };

    DiscImage image;
    image.m_cuePath = cuePath;
    image.m_cue = std::move(cue.value());
    auto cueDir = cuePath.parent_path();
    // Files lie end to end: files of 1000 and 500 sectors start at 0 and 1000, and the lead-out is
    // 1500.
    std::int32_t nextLba = 0;
    for (auto const& name : image.m_cue.files) {
        ImageFile file;
        std::string note;
        file.path = findImageFile(cueDir, name, note);
        if (!note.empty())
            image.m_notes.push_back(std::move(note));
        if (file.path.empty())
            return Error::io("The CUE sheet " + cuePath.string() + " names \"" + name + "\", which does not exist in " + cueDir.string());
        auto size = std::filesystem::file_size(file.path, ec);
        if (ec)
            return Error::io(file.path.string() + " cannot be read: " + ec.message());
        // An empty file or one ending in a partial sector is refused, so every address maps to a
        // whole sector.
        if (size == 0 || size % disc::kSectorBytes != 0)
            return Error::format(core::text::format("%s holds %ju bytes, which is not a whole number of %d-byte sectors",
                file.path.string().c_str(), static_cast<std::uintmax_t>(size), disc::kSectorBytes));
        // The length is checked in 64 bits before nextLba grows, so a huge file cannot overflow
        // it.
        if (!disc::checkDiscLength(nextLba + static_cast<std::int64_t>(size / disc::kSectorBytes)))
            return Error::format(file.path.string() + " makes the disc longer than 99:59:74");
        file.startLba = nextLba;
        file.sectors = static_cast<std::int32_t>(size / disc::kSectorBytes);
        nextLba += file.sectors;
        image.m_files.push_back(std::move(file));
    }
    image.m_layout.leadOutLba = nextLba;

    for (auto const& track : image.m_cue.tracks) {
        auto const& file = image.m_files[track.file];
        if (track.index1 >= file.sectors)
            return Error::format(core::text::format("%s: track %d starts at sector %d, after the end of %s (%d sectors)",
                cuePath.string().c_str(), track.number, track.index1, file.path.filename().string().c_str(), file.sectors));
        DiscTrack placed;
        placed.number = track.number;
        placed.control = track.control;
        placed.audio = track.audio;
        // INDEX 01 at sector 150 of a file starting at 1000 places the track at 1150.
        placed.startLba = file.startLba + track.index1;
        // Without INDEX 00 the pause begins with the track. Otherwise it is placed in its own
        // file, index0File.
        placed.pauseLba = track.index0 ? image.m_files[track.index0File].startLba + *track.index0 : placed.startLba;
        // Starts must rise, which trackAt depends on.
        if (!image.m_layout.tracks.empty() && placed.startLba <= image.m_layout.tracks.back().startLba)
            return Error::format(core::text::format("%s: track %d does not start after track %d", cuePath.string().c_str(), track.number, image.m_layout.tracks.back().number));
        image.m_layout.tracks.push_back(placed);
    }

    // Files are opened only after every check has passed. On a failed open, the returned image's
    // destructor closes those already opened.
    for (auto& file : image.m_files) {
        file.fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0)
            return Error::io(file.path.string() + " cannot be opened: " + std::strerror(errno));
    }
    return image;
}

Status DiscImage::readSectors(std::int32_t lba, std::int32_t count, std::span<std::uint8_t> out) const
{
    // Written as lba > leadOut - count so that lba + count cannot overflow: lba 900 with count 200
    // on a 1000-sector disc fails.
    if (lba < 0 || count < 0 || lba > m_layout.leadOutLba - count)
        return Error::invalid(core::text::format("sectors %d to %d lie outside the disc (%d sectors)", lba, lba + count - 1, m_layout.leadOutLba));
    if (out.size() < static_cast<std::size_t>(count) * disc::kSectorBytes)
        return Error::invalid("the buffer is too small for the sectors asked for");
    std::size_t written = 0;
    for (auto const& file : m_files) {
        std::int32_t end = file.startLba + file.sectors;
        // Stops once the run is served. A count of 0 reads nothing and succeeds.
        if (count == 0)
            break;
        if (lba >= end)
            continue;
        // Takes the part of the run this file holds: lba 900 and count 200 with a file ending at
        // 1000 give 100 here, and the rest starts at 1000 in the next file.
        std::int32_t here = std::min(count, end - lba);
        auto offset = static_cast<off_t>(lba - file.startLba) * disc::kSectorBytes;
        auto bytes = static_cast<std::size_t>(here) * disc::kSectorBytes;
        std::size_t done = 0;
        while (done < bytes) {
            ssize_t got = ::pread(file.fd, out.data() + written + done, bytes - done, offset + static_cast<off_t>(done));
            // A read interrupted by a signal is retried.
            if (got < 0 && errno == EINTR)
                continue;
            // Zero bytes means end of file: the file is now shorter than when it was sized.
            if (got <= 0)
                return Error::io(file.path.string() + ": reading failed at byte " + std::to_string(offset + static_cast<off_t>(done))
                    + (got < 0 ? std::string(": ") + std::strerror(errno) : std::string(": the file became shorter")));
            done += static_cast<std::size_t>(got);
        }
        written += bytes;
        // lba and count advance, so the next file is entered at its first sector.
        lba += here;
        count -= here;
    }
    return {};
}

}
