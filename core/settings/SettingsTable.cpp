/*
 * Defines the table that maps each Settings member to its ini section and key, along with the
 * defaults that depend on the program folder and the environment. SettingsStore walks this table
 * to load, save and look up keys. The table's order is therefore the order in which keys are read
 * and written, and a new Settings field reaches the file only once it has a row here.
 */
#include "core/settings/SettingsTable.h"

#include "core/app/AppPaths.h"

#include <cstdlib>

namespace zd::core {

namespace {

using S = Settings;
constexpr auto No = SettingKey::Saved::No;
constexpr auto Yes = SettingKey::Saved::Yes;

// String values are read into a 1024-byte buffer (259 bytes for the CD-TEXT album texts); the
// cut keeps whole UTF-8 characters. A folder path may be as long as the system allows (4096
// bytes with the terminating zero): a path cut short would name another folder.
constexpr std::size_t kStringLimit = 1023;
// The CD-TEXT album title and artist are cut to this many bytes.
constexpr std::size_t kShortLimit = 259;
// Only SourcePath uses this limit in the table.
constexpr std::size_t kPathLimit = 4095;

// Window and Player both have keys named x and y; the rows differ by section, which lookups also
// compare. RetryTimes and HelpFile are marked No, so they are read but never written back.
SettingKey const table[] = {
    { "GENERAL", "recorder", &S::recorder },
    { "GENERAL", "driver", &S::driver },
    { "GENERAL", "NormalizeAdvance", &S::normalizeOnlyOutsideLimits },
    { "GENERAL", "normalizeRatio", &S::normalizeRatio },
    { "GENERAL", "maxRatio", &S::maxRatio },
    { "GENERAL", "minRatio", &S::minRatio },
    { "GENERAL", "BurnSpeed", &S::burnSpeed },
    { "GENERAL", "bNormalize", &S::normalize },
    { "GENERAL", "bSimulate", &S::simulate },
    { "GENERAL", "nCDReader", &S::cdReader },
    { "GENERAL", "SourcePath", &S::sourcePath, Yes, kPathLimit },
    { "GENERAL", "replaceStr1", &S::replaceStr1 },
    { "MISC", "BackgroundColor", &S::backgroundColor },
    { "MISC", "textColor", &S::textColor },
    { "CDDB", "Server", &S::cddbServer },
    { "CDDB", "QueryScript", &S::queryScript },
    { "CDDB", "Email", &S::email },
    { "CDDB", "bProxy", &S::useProxy },
    { "CDDB", "ProxyServer", &S::proxyServer },
    { "CDDB", "ProxyPort", &S::proxyPort },
    { "Reader", "CDRomType", &S::cdRomType },
    { "Reader", "CDPlayerINI", &S::useCdPlayerIni },
    { "Reader", "TempDir", &S::tempDir },
    { "Window", "bMaximized", &S::windowMaximized },
    { "Window", "x", &S::windowX },
    { "Window", "y", &S::windowY },
    { "Window", "width", &S::windowWidth },
    { "Window", "height", &S::windowHeight },
    { "Window", "TitleWidth", &S::titleWidth },
    { "Window", "ArtistWidth", &S::artistWidth },
    { "Window", "AlbumWidth", &S::albumWidth },
    { "Window", "LengthWidth", &S::lengthWidth },
    { "Window", "LocationWidth", &S::locationWidth },
    { "Player", "x", &S::playerX },
    { "Player", "y", &S::playerY },
    { "Misc", "SplitX", &S::splitX },
    { "Misc", "SearchPanel", &S::showSearchPanel },
    { "MISC", "songNameColor", &S::songNameColor },
    { "MISC", "timeColor", &S::timeColor },
    { "Misc", "UseASPIManager", &S::useAspiManager },
    { "MISC", "RetryTimes", &S::retryTimes, No },
    { "MISC", "MP3DecoderWatchDog", &S::mp3DecoderWatchDog },
    { "MISC", "BurnProof", &S::burnProof },
    { "MISC", "CheckBufferCapacity", &S::checkBufferCapacity },
    { "MISC", "ListFile", &S::listFile },
    { "MISC", "ForceCDText", &S::forceCdText },
    { "MISC", "bWriteCDText", &S::writeCdText },
    { "MISC", "Language", &S::language },
    { "MISC", "Skin", &S::skin },
    { "MISC", "HelpFile", &S::helpFile, No },
    { "MISC", "AlbumTitle", &S::albumTitle, Yes, kShortLimit },
    { "MISC", "AlbumArtist", &S::albumArtist, Yes, kShortLimit },
    { "Misc", "ImageRecorder", &S::useImageRecorder },
    { "Misc", "ImageDisc", &S::imageDisc },
    { "Misc", "ImageDir", &S::imageDir },
    { "Misc", "ImageCapacity", &S::imageCapacity },
};

}

// The span covers the whole static array in row order.
std::span<SettingKey const> settingKeys() { return table; }

Settings Settings::defaults(AppPaths const& paths)
{
    Settings settings;
    // Appending an empty path adds a trailing separator, so a Temp folder of /opt/app/Temp becomes
    // "/opt/app/Temp/".
    settings.tempDir = (paths.tempDir / "").string();
    // The language, skin and help defaults all point inside the program folder.
    settings.language = (paths.appDir / "Language" / "lang_eng.ini").string();
    settings.skin = (paths.appDir / "Skins" / "marble.ini").string();
    settings.helpFile = (paths.appDir / "Help" / "lang_eng.html").string();
    settings.imageDir = defaultImageDir();
    return settings;
}

std::string defaultImageDir()
{
    // XDG_MUSIC_DIR wins when it is set and not empty. Otherwise HOME/Music is used, with "."
    // standing in when HOME is unset or empty: HOME=/home/u gives "/home/u/Music/Zudevadud
    // Images".
    char const* music = std::getenv("XDG_MUSIC_DIR");
    if (music && *music)
        return std::string(music) + "/Zudevadud Images";
    char const* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/Music/Zudevadud Images";
}

DriverChoice driverChoiceFromNumber(int number)
{
    switch (number) {
    case static_cast<int>(DriverChoice::Mmc):
        return DriverChoice::Mmc;
    case static_cast<int>(DriverChoice::MmcRaw):
        return DriverChoice::MmcRaw;
    // 0 and every number outside 1..2 give AutoDetect, so 5 and -1 both map to it.
    default:
        return DriverChoice::AutoDetect;
    }
}

void clampDeviceChoice(Settings& settings, int deviceCount)
{
    // With 2 devices, a recorder of 3 or -1 becomes 0. With a count of -1 only the negative check
    // applies, so 3 stays.
    if (settings.recorder < 0 || (deviceCount >= 0 && settings.recorder >= deviceCount))
        settings.recorder = 0;
}

}
