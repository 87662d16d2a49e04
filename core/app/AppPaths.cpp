#include "core/app/AppPaths.h"

#include <cstdlib>
#include <unistd.h>

namespace zd::core {

namespace {

std::filesystem::path fromEnvironment(char const* name, std::filesystem::path const& fallbackBelowHome)
{
    if (char const* value = std::getenv(name); value && *value == '/')
        return value;
    char const* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / fallbackBelowHome;
}

}

std::filesystem::path executableDirectory()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

AppPaths AppPaths::forDirectory(std::filesystem::path const& dir)
{
    AppPaths paths;
    paths.appDir = dir;
    paths.configDir = dir;
    paths.userConfigDir = dir;
    paths.tempDir = dir / "Temp";
    return paths;
}

AppPaths AppPaths::forRunningProgram()
{
    AppPaths paths;
    paths.appDir = executableDirectory();
    paths.userConfigDir = fromEnvironment("XDG_CONFIG_HOME", ".config") / "zudevadud";

    if (char const* override = std::getenv("ZUDEVADUD_CONFIG_DIR"); override && *override) {
        paths.configDir = override;
        paths.userConfigDir = override;
        paths.tempDir = paths.configDir / "Temp";
        return paths;
    }
    if (::access(paths.appDir.c_str(), W_OK) == 0) {
        paths.configDir = paths.appDir;
        paths.tempDir = paths.appDir / "Temp";
    } else {
        paths.configDir = paths.userConfigDir;
        paths.tempDir = fromEnvironment("XDG_CACHE_HOME", ".cache") / "zudevadud" / "Temp";
    }
    return paths;
}

}
