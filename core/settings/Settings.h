#pragma once

#include <string>

namespace zd::core {

struct AppPaths;

// The recorder driver choices of `driver`, numbered as the settings file stores them.
enum class DriverChoice { AutoDetect = 0, Mmc = 1, MmcRaw = 2 };

// Every user preference, one process-wide record. The settings table (SettingsTable.h) names the
// section, key, default and whether it is saved back for each field; it alone converts between
// the file's numbers and the types here (a flag is 0 or 1 in the file).
struct Settings {
    // GENERAL
    int recorder { 0 };
    DriverChoice driver { DriverChoice::AutoDetect };
    // Scale only tracks whose peak lies outside minRatio..maxRatio.
    bool normalizeOnlyOutsideLimits { true };
    int normalizeRatio { 97 };
    int maxRatio { 99 };
    int minRatio { 90 };
    int burnSpeed { 2 };
    bool normalize { true };
    bool simulate { true };
    int cdReader { 0 };
    std::string sourcePath;
    std::string replaceStr1 { "_" };
    // MISC
    int backgroundColor { 15204327 };
    int textColor { 6834182 };
    // CDDB
    std::string cddbServer { "gnudb.gnudb.org" };
    std::string queryScript { "/~cddb/cddb.cgi" };
    std::string email { "user@localhost" };
    bool useProxy { false };
    std::string proxyServer;
    int proxyPort { 80 };
    // Reader
    int cdRomType { 0 };
    bool useCdPlayerIni { true }; // name discs from the disc information cache
    std::string tempDir;
    // Window
    bool windowMaximized { false };
    int windowX { 0 };
    int windowY { 0 };
    int windowWidth { 0 };
    int windowHeight { 0 };
    int titleWidth { 150 };
    int artistWidth { 120 };
    int albumWidth { 120 };
    int lengthWidth { 100 };
    int locationWidth { 250 };
    // Player
    int playerX { 500 };
    int playerY { 370 };
    // Misc
    int splitX { 255 };
    bool showSearchPanel { true };
    int songNameColor { 16443596 };
    int timeColor { 8301306 };
    bool useAspiManager { false };
    int retryTimes { 5 };
    int mp3DecoderWatchDog { 409600 };
    bool burnProof { false };
    bool checkBufferCapacity { false };
    bool listFile { true };
    bool forceCdText { false };
    bool writeCdText { false };
    std::string language;
    std::string skin;
    std::string helpFile;
    std::string albumTitle { "https://zudevadud.org" };
    std::string albumArtist { "Zudevadud" };
    // Misc: the emulated drive (listed after the real drives while useImageRecorder is set)
    // and the disc image it plays; empty until it has recorded one.
    bool useImageRecorder { true };
    std::string imageDisc;
    // Where the emulated recorder writes the discs it closes, and the minutes (74 or 80) of the
    // blank discs it takes.
    std::string imageDir;
    int imageCapacity { 80 };

    // The defaults that depend on where the program lives.
    static Settings defaults(AppPaths const& paths);
};

// The user's music folder ($XDG_MUSIC_DIR, else $HOME/Music) + "/Zudevadud Images".
std::string defaultImageDir();

inline constexpr int kMinRetryTimes = 1;
inline constexpr int kDefaultRetryTimes = 5;
inline constexpr int kMinDecoderWatchDog = 409600;

// The driver choice a number of the settings file stands for: 0..2, anything else Auto Detect.
DriverChoice driverChoiceFromNumber(int number);

// The clamp applied once the device count is known: a negative or too large `recorder` becomes
// 0. A device count of -1 means "not known yet" and leaves the upper bound unchecked. (`driver`
// needs none: it is range-checked where the settings file is read.)
void clampDeviceChoice(Settings& settings, int deviceCount);

}
