#pragma once

#include <string>

namespace zd::core {

struct AppPaths;

// Every user preference, one process-wide record. The settings table (SettingsTable.h) names the
// section, key, default and whether it is saved back for each field.
struct Settings {
    // GENERAL
    int recorder { 0 };
    int driver { 0 };
    int normalizeAdvance { 1 };
    int normalizeRatio { 97 };
    int maxRatio { 99 };
    int minRatio { 90 };
    int burnSpeed { 2 };
    int normalize { 1 };
    int simulate { 1 };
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
    int useProxy { 0 };
    std::string proxyServer;
    int proxyPort { 80 };
    // Reader
    int cdRomType { 0 };
    int cdPlayerIni { 1 };
    std::string tempDir;
    // Window
    int windowMaximized { 0 };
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
    int searchPanel { 1 };
    int songNameColor { 16443596 };
    int timeColor { 8301306 };
    int useAspiManager { 0 };
    int retryTimes { 5 };
    int mp3DecoderWatchDog { 409600 };
    int burnProof { 0 };
    int checkBufferCapacity { 0 };
    int listFile { 1 };
    int forceCdText { 0 };
    int writeCdText { 0 };
    std::string language;
    std::string skin;
    std::string helpFile;
    std::string albumTitle { "https://zudevadud.org" };
    std::string albumArtist { "Zudevadud" };
    // Misc: the emulated drive (listed after the real drives while imageRecorder is non-zero)
    // and the disc image it plays; empty until it has recorded one.
    int imageRecorder { 1 };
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

// The recorder driver choices of `driver`.
enum class DriverChoice { AutoDetect = 0, Mmc = 1, MmcRaw = 2 };

// The clamps applied once the device count is known: a negative or too large `recorder` becomes
// 0, a `driver` outside 0..2 becomes 0. A device count of -1 means "not known yet" and leaves
// the upper bound of `recorder` unchecked.
void clampDeviceChoice(Settings& settings, int deviceCount);

}
