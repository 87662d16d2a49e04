#pragma once

#include <filesystem>

namespace zd::core {

// Where the program finds its read-only data and puts the files it writes.
//
// Read-only data (Language/, Skins/, Help/, bitmaps/) lies in the application directory, the
// folder of the running executable. Writable files (Zudevadud.ini, device.txt, Temp/) go there
// too while that folder is writable, as in a build tree or a portable copy; an installed copy
// writes them to the user's configuration and cache folders instead.
struct AppPaths {
    std::filesystem::path appDir;      // read-only data
    std::filesystem::path configDir;   // Zudevadud.ini, device.txt, Cdplayer.ini
    std::filesystem::path tempDir;     // default folder for imported WAV files

    std::filesystem::path settingsFile() const { return configDir / "Zudevadud.ini"; }
    std::filesystem::path deviceFile() const { return configDir / "device.txt"; }
    std::filesystem::path discCacheFile() const { return userConfigDir / "Cdplayer.ini"; }

    std::filesystem::path userConfigDir; // $XDG_CONFIG_HOME/zudevadud

    // The paths of the running program. ZUDEVADUD_CONFIG_DIR, when set, names the folder for
    // writable files (scripts and tests use it to keep their settings apart).
    static AppPaths forRunningProgram();

    // Everything in one folder: the application directory is also the writable one.
    static AppPaths forDirectory(std::filesystem::path const& dir);
};

// The folder of /proc/self/exe.
std::filesystem::path executableDirectory();

}
