#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace zd::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zdtest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
        std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const
{
    auto path = m_path / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string readFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path sharedDir()
{
    std::filesystem::path dir = ZD_SHARED_DIR;
    return std::filesystem::is_directory(dir) ? std::filesystem::canonical(dir) : std::filesystem::path {};
}

std::filesystem::path sourceDir() { return ZD_SOURCE_DIR; }

std::filesystem::path binDir()
{
    if (char const* fromEnv = std::getenv("ZD_BIN_DIR"))
        return fromEnv;
    return ZD_TEST_BIN_DIR;
}

}
