#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zd::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

    // Writes bytes to a file below the folder (creating parents) and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

std::string readFile(std::filesystem::path const& path);

// The folder of shared test material beside the checkout (conformance streams); empty when the
// checkout has no such folder.
std::filesystem::path sharedDir();
std::filesystem::path sourceDir();
// The folder holding the built programs (zudevadud-cli) and their data files.
std::filesystem::path binDir();

}
