#pragma once

#include "core/base/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zd::rip {

// Asks the file system how many bytes the caller may still write below a folder.
class FreeSpaceProbe {
public:
    virtual ~FreeSpaceProbe() = default;
    // Nothing when the system cannot tell.
    virtual std::optional<std::uint64_t> availableBytes(std::filesystem::path const& folder) const = 0;
};

// statvfs on the folder, or on its nearest existing parent while the folder does not exist yet
// (it lies on the same file system once created).
class StatvfsFreeSpace final : public FreeSpaceProbe {
public:
    std::optional<std::uint64_t> availableBytes(std::filesystem::path const& folder) const override;
};

// Free space of 4 GiB or more is always enough: the rule was made for a query that could not
// count further.
inline constexpr std::uint64_t kAlwaysEnoughSpace = std::uint64_t { 4 } << 30;

// Whether `needed` bytes fit: yes when the query failed, when 4 GiB or more are free, or when
// fewer bytes are needed than are free. Otherwise NotEnoughTempSpace with the first character of TempDir
// ("/" when it is empty) where the drive letter would be.
Status checkFreeSpace(std::uint64_t needed, std::optional<std::uint64_t> available, std::string_view tempDir);

}
