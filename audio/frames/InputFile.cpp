#include "audio/frames/InputFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace zd::audio {

namespace {

std::string describe(char const* what, std::filesystem::path const& path, int error)
{
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

}

InputFile::~InputFile()
{
    if (m_file)
        std::fclose(m_file);
}

InputFile::InputFile(InputFile&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr))
    , m_path(std::move(other.m_path))
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        if (m_file)
            std::fclose(m_file);
        m_file = std::exchange(other.m_file, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

bool isSpecialFile(std::filesystem::path const& path)
{
    std::error_code error;
    auto const status = std::filesystem::status(path, error);
    return !error && status.type() != std::filesystem::file_type::regular && status.type() != std::filesystem::file_type::not_found;
}

Result<InputFile> InputFile::open(std::filesystem::path const& path)
{
    if (isSpecialFile(path))
        return Error::io("cannot open " + path.string() + ": not a regular file");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Error::io(describe("cannot open", path, errno));
    return InputFile(file, path);
}

Result<std::size_t> InputFile::read(void* buffer, std::size_t size)
{
    if (!m_file)
        return Error::io("read from a closed file");
    std::size_t got = std::fread(buffer, 1, size, m_file);
    if (got < size && std::ferror(m_file))
        return Error::io(describe("cannot read", m_path, errno), position());
    return got;
}

Status InputFile::seek(std::int64_t offset)
{
    if (!m_file || offset < 0 || fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return Error::io(describe("cannot seek in", m_path, errno), offset);
    return {};
}

std::int64_t InputFile::position() const
{
    return m_file ? static_cast<std::int64_t>(ftello(m_file)) : -1;
}

std::int64_t InputFile::size() const
{
    struct stat info {};
    if (!m_file || fstat(fileno(m_file), &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

}
