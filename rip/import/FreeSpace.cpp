/*
 * Measures free space below a folder with statvfs and turns a shortfall into a NotEnoughTempSpace
 * error. checkFreeSpace takes the probe's answer, so a failed probe lets extraction go ahead.
 */
#include "rip/import/FreeSpace.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <sys/statvfs.h>

namespace zd::rip {

std::optional<std::uint64_t> StatvfsFreeSpace::availableBytes(std::filesystem::path const& folder) const
{
    // An empty folder means the current directory.
    std::filesystem::path probe = folder.empty() ? std::filesystem::path(".") : folder;
    std::error_code ignored;
    // The loop climbs until a path exists. A relative single name climbs to "."; the root stops
    // because it is its own parent.
    while (!std::filesystem::exists(probe, ignored) && probe.has_relative_path() && probe != probe.parent_path())
        probe = probe.parent_path().empty() ? std::filesystem::path(".") : probe.parent_path();
    struct statvfs info {};
    if (::statvfs(probe.c_str(), &info) != 0)
        return std::nullopt;
    // f_bavail counts the blocks open to unprivileged writers, and f_frsize is the size of each
    // block in bytes.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

Status checkFreeSpace(std::uint64_t needed, std::optional<std::uint64_t> available, std::string_view tempDir)
{
    // Needing exactly as many bytes as are free still fails, since the test is strictly less.
    if (!available || *available >= kAlwaysEnoughSpace || needed < *available)
        return {};
    auto megabytes = [](std::uint64_t bytes) {
        // Below 1000000 bytes the count is shown in bytes; 734003200 shows as "734.0 MB".
        return bytes < 1000000 ? core::text::format("%llu bytes", static_cast<unsigned long long>(bytes))
                               : core::text::format("%.1f MB", static_cast<double>(bytes) / 1e6);
    };
    return Error::io(core::langFormat(core::StringId::NotEnoughTempSpace, std::string(tempDir).c_str(), megabytes(needed).c_str(),
        megabytes(*available).c_str()));
}

}
