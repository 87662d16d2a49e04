#pragma once

#include "core/base/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace zd::audio {

// Whether `path` names something that exists but is no regular file (following symbolic
// links): a folder, device, pipe or socket, which is no audio file.
bool isSpecialFile(std::filesystem::path const& path);

// A file opened for sequential reading with seeks, closed when the object goes away. Reads
// report a read error apart from the end of the file, as the frame reader needs.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(InputFile const&) = delete;
    InputFile& operator=(InputFile const&) = delete;

    // Opens `path` for reading; the error text names the path. Only a regular file (or a link
    // to one) opens: reading a device such as /dev/zero never ends, and opening a pipe waits for
    // a writer.
    static Result<InputFile> open(std::filesystem::path const& path);

    bool isOpen() const { return m_file != nullptr; }

    // Reads up to `size` bytes; fewer only at the end of the file. An error when reading fails.
    Result<std::size_t> read(void* buffer, std::size_t size);
    Status seek(std::int64_t offset);
    std::int64_t position() const;
    // The size of the file in bytes, or -1 when it cannot be told.
    std::int64_t size() const;

private:
    explicit InputFile(std::FILE* file, std::filesystem::path path) : m_file(file), m_path(std::move(path)) { }

    std::FILE* m_file { nullptr };
    std::filesystem::path m_path;
};

}
