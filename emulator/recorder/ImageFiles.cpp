/*
 * Keeps the files of a disc image being recorded. create draws a random temporary stem and opens
 * the .bin.part file exclusively, plus a .sub.part file when sub-channel data is wanted. The
 * append methods stream audio and sub-channel bytes into these files. finish syncs and closes both
 * files, writes the .cue and .cdt as further temporary files, and then renames everything to a
 * free final name without overwriting anything. The sector count kept by appendAudio goes into the
 * finished RecordedImage. Each storage failure becomes a Refusal: write protected for permission
 * errors, write error otherwise. The destructor closes any descriptor still open and unlinks the
 * temporary names.
 */
#include "emulator/recorder/ImageFiles.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "disc/cue/ImageCueText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace zd::emulator {

namespace {

// finish tries the base name, then "base (2)" and so on up to "base (1000)", before giving up.
constexpr int kMostNames = 1000;
// These are all the extensions an image can have: anyExists checks each one, so a name counts as
// free only when no file of any kind uses it, and the destructor removes each temporary one.
char const* const kExtensions[] = { "bin", "sub", "cdt", "cue" };

// EROFS counts as a permission problem, so a read-only mount is reported like a folder without
// write access.
bool isPermissionProblem(int error) { return error == EACCES || error == EPERM || error == EROFS; }

Refusal storageRefusal(int error, std::string what)
{
    std::string why = what + ": " + std::strerror(error);
    if (isPermissionProblem(error))
        return refuse::writeProtected(std::move(why));
    return refuse::writeError(std::move(why));
}

// Renames without replacing an existing file; 0 or the errno value (EEXIST when `to` exists).
int renameNoReplace(std::filesystem::path const& from, std::filesystem::path const& to)
{
    // With RENAME_NOREPLACE, the check for an existing target and the rename happen in one step,
    // so a file that appears at the target name just before the rename is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL and ENOSYS mean the flag is unsupported; any other error, EEXIST included, is
    // returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a hard link fails just the same when the name is taken.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        // The result of the unlink is not checked; the destructor unlinks the temporary names
        // again in any case.
        return 0;
    }
    return errno;
}

bool anyExists(std::filesystem::path const& dir, std::string const& name)
{
    for (char const* extension : kExtensions) {
        struct stat st;
        // lstat is used so that a dangling symbolic link still counts as a taken name.
        if (::lstat((dir / (name + "." + extension)).c_str(), &st) == 0)
            return true;
    }
    return false;
}

int openNew(std::filesystem::path const& path)
{
    int fd;
    // O_EXCL refuses a file that already exists, which is how create detects a stem collision;
    // only EINTR causes a retry.
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}

std::string imageBaseName(std::time_t time)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections below.
    std::tm local {};
    localtime_r(&time, &local);
    return core::text::format("Zudevadud %04d-%02d-%02d %02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
        local.tm_min, local.tm_sec);
}

ImageFiles::ImageFiles(std::filesystem::path dir, std::string stem)
    : m_dir(std::move(dir))
    , m_stem(std::move(stem))
{
}

std::filesystem::path ImageFiles::temporary(char const* extension) const
{
    // Stem "S" with extension "bin" gives dir/S.bin.part.
    return m_dir / (m_stem + "." + extension + ".part");
}

std::optional<Refusal> ImageFiles::create(std::filesystem::path const& dir, bool withSubChannel, std::unique_ptr<ImageFiles>& files)
{
    // files is cleared first, so the caller holds nothing after any refusal.
    files.reset();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return storageRefusal(ec.value(), "the image folder " + dir.string() + " cannot be created");

    // Up to 100 random stems are tried. EEXIST on the .bin.part file means that stem is taken, so
    // another is drawn; any other error ends the attempt.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto stem = core::text::format("Zudevadud recording %08x", random());
        // made owns the descriptors from here on; returning a refusal destroys it, which closes
        // whatever it opened and unlinks the temporary names.
        std::unique_ptr<ImageFiles> made(new ImageFiles(dir, stem));
        made->m_bin = openNew(made->temporary("bin"));
        if (made->m_bin < 0 && errno == EEXIST)
            continue;
        if (made->m_bin < 0)
            return storageRefusal(errno, "the image folder " + dir.string() + " cannot be written");
        // The .sub.part file uses the same stem; an error here, EEXIST included, is refused rather
        // than retried.
        if (withSubChannel) {
            made->m_hasSub = true;
            made->m_sub = openNew(made->temporary("sub"));
            if (made->m_sub < 0)
                return storageRefusal(errno, "the image folder " + dir.string() + " cannot be written");
        }
        files = std::move(made);
        return std::nullopt;
    }
    return refuse::writeError("no free temporary name in the image folder " + dir.string());
}

ImageFiles::~ImageFiles()
{
    // finish leaves the descriptors it closed at -1, so only those still open are closed here.
    for (int* fd : { &m_bin, &m_sub }) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    // After a successful finish these names are gone and the unlinks simply fail; after a failure
    // they remove the partial image.
    for (char const* extension : kExtensions)
        ::unlink(temporary(extension).c_str());
}

std::optional<Refusal> ImageFiles::checkRoom(std::uint64_t bytes) const
{
    struct statvfs fs;
    // If fstatvfs fails, the check passes instead of refusing.
    if (::fstatvfs(m_bin, &fs) != 0)
        return std::nullopt;
    // f_bavail counts the blocks available to unprivileged users, in units of f_frsize.
    std::uint64_t available = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (available >= bytes)
        return std::nullopt;
    // Needed megabytes round up and free megabytes round down, both in units of 10^6 bytes; e.g.
    // 1,500,001 bytes needed shows as 2 MB.
    return refuse::writeError(core::text::format("the image needs %llu MB but the file system of %s has %llu MB free",
        static_cast<unsigned long long>((bytes + 999999) / 1000000), m_dir.c_str(), static_cast<unsigned long long>(available / 1000000)));
}

std::optional<Refusal> ImageFiles::append(int fd, std::span<std::uint8_t const> bytes, char const* what)
{
    // write may take fewer bytes than offered, so the span advances past each partial write until
    // all bytes are out.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return storageRefusal(errno, std::string("the image's ") + what + " cannot be written in " + m_dir.string());
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<Refusal> ImageFiles::appendAudio(std::span<std::uint8_t const> sectors)
{
    // Only whole sectors are counted, and the total becomes RecordedImage::sectors.
    m_sectors += static_cast<std::int64_t>(sectors.size() / disc::kSectorBytes);
    return append(m_bin, sectors, "audio");
}

std::optional<Refusal> ImageFiles::appendSilence(int sectors)
{
    // One zero-filled buffer of 25 sectors is made on first use and shared by all instances. It is
    // written in chunks of at most 25 sectors, so 60 sectors go out as 25, 25 and 10. Going
    // through appendAudio keeps the sector count right.
    static std::vector<std::uint8_t> const silence(25 * disc::kSectorBytes);
    while (sectors > 0) {
        int now = std::min(sectors, 25);
        if (auto refusal = appendAudio(std::span(silence).first(static_cast<std::size_t>(now) * disc::kSectorBytes)))
            return refusal;
        sectors -= now;
    }
    return std::nullopt;
}

std::optional<Refusal> ImageFiles::appendSubChannel(std::span<std::uint8_t const> bytes)
{
    return append(m_sub, bytes, "sub-channel");
}

std::optional<Refusal> ImageFiles::writeWholeFile(std::filesystem::path const& path, std::string_view bytes)
{
    // Because openNew uses O_EXCL, a leftover file at this path makes the write fail; this is why
    // tryName unlinks the .cue.part and .cdt.part files first.
    int fd = openNew(path);
    if (fd < 0)
        return storageRefusal(errno, path.string() + " cannot be created");
    auto refusal = append(fd, { reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size() }, "files");
    // fdatasync runs only after a complete write, so a write error is the one reported.
    if (!refusal && ::fdatasync(fd) != 0)
        refusal = storageRefusal(errno, path.string() + " cannot be written");
    ::close(fd);
    return refusal;
}

int ImageFiles::tryName(std::string const& name, disc::ImageLayout const& layout, std::span<disc::CdTextPack const> packs, RecordedImage& image,
    std::optional<Refusal>& refusal)
{
    // With no packs, the cue text gets an empty CD-Text file name and no .cdt file is written.
    bool withCdText = !packs.empty();
    std::string cdtName = withCdText ? name + ".cdt" : std::string();
    // The cue text refers to the final NAME.bin and NAME.cdt, not to the temporary names.
    std::string cue = disc::imageCueText(layout, name + ".bin", packs, cdtName);
    ::unlink(temporary("cue").c_str());
    ::unlink(temporary("cdt").c_str());
    // EIO only tells finish to stop; the refusal carries the actual error.
    if ((refusal = writeWholeFile(temporary("cue"), cue)))
        return EIO;
    if (withCdText) {
        std::string bytes;
        for (auto const& pack : packs)
            bytes.append(reinterpret_cast<char const*>(pack.bytes.data()), pack.bytes.size());
        if ((refusal = writeWholeFile(temporary("cdt"), bytes)))
            return EIO;
    }

    // The .cue goes last: it is what makes the files an image.
    std::vector<char const*> order { "bin" };
    if (m_hasSub)
        order.push_back("sub");
    if (withCdText)
        order.push_back("cdt");
    order.push_back("cue");
    // When a rename fails, the files already moved are renamed back to their temporary names, so
    // the next name starts from the same set of files.
    std::vector<char const*> done;
    for (char const* extension : order) {
        int error = renameNoReplace(temporary(extension), m_dir / (name + "." + extension));
        if (error == 0) {
            done.push_back(extension);
            continue;
        }
        for (char const* back : done)
            std::rename((m_dir / (name + "." + back)).c_str(), temporary(back).c_str());
        // EEXIST leaves refusal empty, and finish treats that as a taken name and moves on.
        if (error != EEXIST)
            refusal = storageRefusal(error, "the image " + (m_dir / name).string() + " cannot be named");
        return error;
    }
    // The image is filled in only after every rename has succeeded.
    image.cue = m_dir / (name + ".cue");
    image.bin = m_dir / (name + ".bin");
    image.cdText = withCdText ? std::optional(m_dir / (name + ".cdt")) : std::nullopt;
    image.subChannel = m_hasSub ? std::optional(m_dir / (name + ".sub")) : std::nullopt;
    image.tracks = static_cast<int>(layout.tracks.size());
    image.sectors = static_cast<int>(m_sectors);
    return 0;
}

std::optional<Refusal> ImageFiles::finish(std::string const& baseName, disc::ImageLayout const& layout, std::span<disc::CdTextPack const> packs,
    RecordedImage& image)
{
    // Both files are synced and closed before any renaming, so no final name is given to unsynced
    // data. When close fails, its errno replaces the one from fdatasync.
    for (int* fd : { &m_bin, &m_sub }) {
        if (*fd < 0)
            continue;
        bool synced = ::fdatasync(*fd) == 0;
        // errno is saved right after fdatasync because close may overwrite it.
        int error = errno;
        bool closed = ::close(*fd) == 0;
        if (!closed)
            error = errno;
        *fd = -1;
        if (!synced || !closed)
            return storageRefusal(error, "the image cannot be written in " + m_dir.string());
    }
    // When "X.bin" already exists, "X" is skipped and "X (2)" is tried. A rename that still hits
    // EEXIST, because a file appeared after the check, also moves on to the next name.
    for (int n = 1; n <= kMostNames; ++n) {
        std::string name = n == 1 ? baseName : core::text::format("%s (%d)", baseName.c_str(), n);
        if (anyExists(m_dir, name))
            continue;
        std::optional<Refusal> refusal;
        int error = tryName(name, layout, packs, image, refusal);
        if (error == 0)
            return std::nullopt;
        // Any failure other than a taken name ends finish with tryName's refusal.
        if (error != EEXIST)
            return refusal;
    }
    return refuse::writeError("no free name for the image in " + m_dir.string());
}

}
