/*
 * Tests core::SettingsStore, which loads the settings INI file from the application folder into a
 * core::Settings, applying defaults, clamps and length limits, and saves it back. Saving writes
 * only the keys the key table marks as saved, in a fixed section order, and keeps any other text
 * the file held. The key table from settingKeys, findSettingKey and setSettingFromText lets a
 * single key be set from text under the loader's rules. Each Fixture gives a fresh application
 * folder under a temporary directory.
 */
#include "core/ini/IniFile.h"
#include "core/settings/SettingsStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd;

namespace {

// Writes the raw file before load so each test controls exactly what the loader sees.
struct Fixture {
    test::TempDir dir;
    core::AppPaths paths { core::AppPaths::forDirectory(dir.path() / "app") };
    core::SettingsStore store { paths };

    void writeSettings(std::string_view text) const
    {
        std::filesystem::create_directories(paths.configDir);
        dir.write("app/Zudevadud.ini", text);
    }
    std::string settingsText() const { return test::readFile(paths.settingsFile()); }
};

}

TEST(SettingsStore, FirstRunGivesTheDefaultsAndSavesEveryWrittenKey)
{
    Fixture f;
    // Loading with no file present gives the defaults below and creates the Temp folder.
    core::Settings settings = f.store.load();
    EXPECT_EQ(settings.normalizeRatio, 97);
    EXPECT_EQ(settings.backgroundColor, 0xE7FFE7);
    EXPECT_EQ(settings.cddbServer, "gnudb.gnudb.org");
    EXPECT_EQ(settings.proxyPort, 80);
    EXPECT_EQ(settings.playerX, 500);
    EXPECT_EQ(settings.retryTimes, 5);
    EXPECT_EQ(settings.albumArtist, "Zudevadud");
    EXPECT_EQ(settings.tempDir, (f.paths.appDir / "Temp" / "").string());
    EXPECT_EQ(settings.language, (f.paths.appDir / "Language" / "lang_eng.ini").string());
    EXPECT_TRUE(std::filesystem::is_directory(f.paths.appDir / "Temp")) << "the Temp folder is created with its parents";

    ASSERT_TRUE(f.store.save(settings).ok());
    auto saved = core::IniFile::parse(f.settingsText());
    // Each key in the table is present in the saved file exactly when it is marked as saved.
    for (auto const& key : core::settingKeys()) {
        bool present = saved.get(key.section, key.key).has_value();
        EXPECT_EQ(present, key.saved == core::SettingKey::Saved::Yes) << key.section << "/" << key.key;
    }
    // MISC and Misc are one section in the file.
    EXPECT_EQ(saved.sectionNames(), (std::vector<std::string> { "GENERAL", "MISC", "CDDB", "Reader", "Window", "Player" }));
}

// The whole file as the program writes it, byte for byte: every saved key in its section and
// place, numbers in decimal, flags as 0 or 1. Written out by hand from the file format.
TEST(SettingsStore, SavedFileByteForByte)
{
    Fixture f;
    core::Settings settings = f.store.load();
    // A few values are moved off their defaults so the expected text shows how each kind is
    // written.
    settings.driver = core::DriverChoice::MmcRaw;
    settings.simulate = false;
    settings.useProxy = true;
    settings.windowMaximized = true;
    settings.useImageRecorder = false;
    settings.burnSpeed = 4;
    ASSERT_TRUE(f.store.save(settings).ok());

    std::string app = f.paths.appDir.string();
    // The image folder default comes from core::defaultImageDir, so the expected text takes it
    // from there.
    EXPECT_EQ(f.settingsText(),
        "[GENERAL]\nrecorder=0\ndriver=2\nNormalizeAdvance=1\nnormalizeRatio=97\nmaxRatio=99\nminRatio=90\n"
        "BurnSpeed=4\nbNormalize=1\nbSimulate=0\nnCDReader=0\nSourcePath=\nreplaceStr1=_\n"
        "[MISC]\nBackgroundColor=15204327\ntextColor=6834182\nSplitX=255\nSearchPanel=1\nsongNameColor=16443596\n"
        "timeColor=8301306\nUseASPIManager=0\nMP3DecoderWatchDog=409600\nBurnProof=0\nCheckBufferCapacity=0\n"
        "ListFile=1\nForceCDText=0\nbWriteCDText=0\nLanguage=" + app + "/Language/lang_eng.ini\n"
        "Skin=" + app + "/Skins/marble.ini\nAlbumTitle=https://zudevadud.org\nAlbumArtist=Zudevadud\n"
        "ImageRecorder=0\nImageDisc=\nImageDir=" + core::defaultImageDir() + "\nImageCapacity=80\n"
        "[CDDB]\nServer=gnudb.gnudb.org\nQueryScript=/~cddb/cddb.cgi\nEmail=user@localhost\nbProxy=1\n"
        "ProxyServer=\nProxyPort=80\n"
        "[Reader]\nCDRomType=0\nCDPlayerINI=1\nTempDir=" + app + "/Temp/\n"
        "[Window]\nbMaximized=1\nx=0\ny=0\nwidth=0\nheight=0\nTitleWidth=150\nArtistWidth=120\nAlbumWidth=120\n"
        "LengthWidth=100\nLocationWidth=250\n"
        "[Player]\nx=500\ny=370\n");
}

TEST(SettingsStore, ClampsAndCaseInsensitiveNames)
{
    struct Case {
        char const* file;
        int retryTimes;
        int watchDog;
    };
    // Section and key names match in any case. RetryTimes below 1, a watchdog below 409600, and
    // text that is empty or no number all give 5 and 409600, while 1 and 500000 are kept.
    Case const cases[] = {
        { "[misc]\nretrytimes=0\nmp3decoderwatchdog=1000\n", 5, 409600 },
        { "[Misc]\nRetryTimes=-3\nMP3DecoderWatchDog=409599\n", 5, 409600 },
        { "[MISC]\nRetryTimes=1\nMP3DecoderWatchDog=500000\n", 1, 500000 },
        { "[MISC]\nRetryTimes=abc\nMP3DecoderWatchDog=\n", 5, 409600 },
    };
    for (auto const& c : cases) {
        Fixture f;
        f.writeSettings(c.file);
        core::Settings settings = f.store.load();
        EXPECT_EQ(settings.retryTimes, c.retryTimes) << c.file;
        EXPECT_EQ(settings.mp3DecoderWatchDog, c.watchDog) << c.file;
    }
}

TEST(SettingsStore, RecorderClampsOnceTheDevicesAreKnown)
{
    core::Settings settings;
    // With two devices, index 7 is out of range and falls back to 0, while 1 is kept; a count of
    // -1 also turns -1 into 0.
    settings.recorder = 7;
    core::clampDeviceChoice(settings, 2);
    EXPECT_EQ(settings.recorder, 0);

    settings.recorder = 1;
    core::clampDeviceChoice(settings, 2);
    EXPECT_EQ(settings.recorder, 1);

    settings.recorder = -1;
    core::clampDeviceChoice(settings, -1);
    EXPECT_EQ(settings.recorder, 0);
}

// Flags and the driver choice are numbers in the file. A flag is set by any number but 0 and
// saved as 0 or 1; a driver number outside 0..2 means Auto Detect, as the device detection
// always treated it; text that is no number leaves the default, as for every number.
TEST(SettingsStore, FlagsAndDriverChoiceAreReadFromNumbers)
{
    struct Case {
        char const* value;
        bool simulate;
        core::DriverChoice driver;
        char const* savedSimulate;
        char const* savedDriver;
    };
    Case const cases[] = {
        { "0", false, core::DriverChoice::AutoDetect, "0", "0" },
        { "1", true, core::DriverChoice::Mmc, "1", "1" },
        { "2", true, core::DriverChoice::MmcRaw, "1", "2" },
        { "3", true, core::DriverChoice::AutoDetect, "1", "0" },
        { "-1", true, core::DriverChoice::AutoDetect, "1", "0" },
        { "on", true, core::DriverChoice::AutoDetect, "1", "0" }, // the defaults
    };
    for (auto const& c : cases) {
        Fixture f;
        // The same text goes into both keys, so each case checks the flag rule and the driver rule
        // side by side and then the save.
        f.writeSettings(std::string("[GENERAL]\nbSimulate=") + c.value + "\ndriver=" + c.value + "\n");
        core::Settings settings = f.store.load();
        EXPECT_EQ(settings.simulate, c.simulate) << c.value;
        EXPECT_EQ(settings.driver, c.driver) << c.value;
        ASSERT_TRUE(f.store.save(settings).ok());
        auto saved = core::IniFile::parse(f.settingsText());
        EXPECT_EQ(saved.get("GENERAL", "bSimulate"), c.savedSimulate) << c.value;
        EXPECT_EQ(saved.get("GENERAL", "driver"), c.savedDriver) << c.value;

        // For on, setSettingFromText refuses the text and leaves the default-constructed values,
        // which match what the loader gave.
        core::Settings set;
        for (char const* name : { "bSimulate", "driver" }) {
            auto status = core::setSettingFromText(set, *core::findSettingKey("GENERAL", name), c.value);
            EXPECT_EQ(status.ok(), std::string_view(c.value) != "on") << name << " " << c.value;
        }
        EXPECT_EQ(set.simulate, c.simulate) << "set reads like the loader: " << c.value;
        EXPECT_EQ(set.driver, c.driver) << "set reads like the loader: " << c.value;
    }
}

TEST(SettingsStore, KeysNotWrittenKeepWhatTheUserPutThere)
{
    Fixture f;
    // RetryTimes is not among the saved keys, so the clamped 5 is used in memory while the file
    // keeps the user's 0. The unknown HelpFile key stays as well.
    f.writeSettings("[MISC]\nRetryTimes=0\nHelpFile=/my/help.html\n");
    core::Settings settings = f.store.load();
    EXPECT_EQ(settings.retryTimes, 5);
    ASSERT_TRUE(f.store.save(settings).ok());
    auto saved = core::IniFile::parse(f.settingsText());
    EXPECT_EQ(saved.get("MISC", "RetryTimes"), "0");
    EXPECT_EQ(saved.get("MISC", "HelpFile"), "/my/help.html");
}

TEST(SettingsStore, LongValuesAreCutOnCharacterBoundaries)
{
    Fixture f;
    // A folder path is kept as long as the system allows it (not cut at the old 260 bytes).
    std::string longPath = "/" + std::string(299, 'p');
    std::string longEmail(2000, 'e');
    // 258 ASCII bytes then a two-byte character: a cut at 259 bytes would split it.
    std::string title = std::string(258, 't') + "\xC3\xA9";
    f.writeSettings("[GENERAL]\nSourcePath=" + longPath + "\n[CDDB]\nEmail=" + longEmail + "\n[MISC]\nAlbumTitle=" + title + "\n");
    // SourcePath keeps all 300 bytes, Email is cut to 1023 bytes, and AlbumTitle backs up to 258
    // bytes.
    core::Settings settings = f.store.load();
    EXPECT_EQ(settings.sourcePath, longPath);
    EXPECT_EQ(settings.email.size(), 1023u);
    EXPECT_EQ(settings.albumTitle, std::string(258, 't'));
}

TEST(SettingsStore, AnEmptyTempDirIsTheDefaultFolder)
{
    // An empty TempDir would put extracted files into the root folder.
    Fixture f;
    // A value of spaces counts as empty and gives the default Temp folder with its trailing
    // separator.
    f.writeSettings("[Reader]\nTempDir=  \n");
    EXPECT_EQ(f.store.load().tempDir, (f.paths.tempDir / "").string());
}

TEST(SettingsStore, UnusableFilesStillGiveEveryKeyAValueAndSaveCleanly)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 131) % 256);
    std::string huge = "[GENERAL]\n";
    for (int i = 0; i < 200000; ++i)
        huge += "noise" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    huge += "maxRatio=95\n";

    struct Case {
        char const* name;
        std::string file;
        int maxRatio;
    };
    // Values the parser cannot use, including a number too large, fall back to 99. Among
    // duplicates the first value wins, keys before any section count for none, and the key after
    // 200,000 noise lines is still read.
    Case const cases[] = {
        { "empty", "", 99 },
        { "binary garbage", binary, 99 },
        { "huge", huge, 95 },
        { "lines without equals", "[GENERAL]\nmaxRatio\nmaxRatio 80\n", 99 },
        { "keys before any section", "maxRatio=80\n[GENERAL]\n", 99 },
        { "duplicate keys", "[GENERAL]\nmaxRatio=80\nmaxRatio=70\n", 80 },
        { "byte order mark and CRLF", "\xEF\xBB\xBF[GENERAL]\r\nmaxRatio=80\r\n", 80 },
        { "not a number", "[GENERAL]\nmaxRatio=lots\n", 99 },
        { "number too large", "[GENERAL]\nmaxRatio=99999999999999\n", 99 },
    };
    // Each case loads, saves and reloads, so a bad file must neither break saving nor lose
    // maxRatio.
    for (auto const& c : cases) {
        Fixture f;
        f.writeSettings(c.file);
        core::Settings settings = f.store.load();
        EXPECT_EQ(settings.maxRatio, c.maxRatio) << c.name;
        EXPECT_EQ(settings.normalizeRatio, 97) << c.name;
        ASSERT_TRUE(f.store.save(settings).ok()) << c.name;
        core::Settings reloaded = f.store.load();
        EXPECT_EQ(reloaded.maxRatio, c.maxRatio) << c.name;
        EXPECT_EQ(reloaded.cddbServer, settings.cddbServer) << c.name;
    }
}

TEST(SettingsStore, SavingKeepsUnknownKeysAndIsStable)
{
    Fixture f;
    // FutureKey and the Plugins section are unknown to the key table.
    f.writeSettings("[GENERAL]\nrecorder=1\nFutureKey=yes\n[Plugins]\nenabled=1\n");
    core::Settings settings = f.store.load();
    ASSERT_TRUE(f.store.save(settings).ok());
    std::string first = f.settingsText();
    // A second save yields identical text, so nothing is reordered or duplicated between saves.
    ASSERT_TRUE(f.store.save(f.store.load()).ok());
    EXPECT_EQ(f.settingsText(), first) << "a second load and save changes nothing";
    auto saved = core::IniFile::parse(first);
    EXPECT_EQ(saved.get("GENERAL", "FutureKey"), "yes");
    EXPECT_EQ(saved.get("Plugins", "enabled"), "1");
    EXPECT_EQ(saved.get("GENERAL", "recorder"), "1");
}

TEST(SettingsStore, SetFromTextReadsLikeTheLoader)
{
    core::Settings settings;
    // Lookup ignores case in both the section and the key.
    auto const* key = core::findSettingKey("misc", "RETRYTIMES");
    ASSERT_NE(key, nullptr);
    // The text is accepted but clamped as on load, so 0 becomes 5.
    ASSERT_TRUE(core::setSettingFromText(settings, *key, "0").ok());
    EXPECT_EQ(settings.retryTimes, 5);
    EXPECT_FALSE(core::setSettingFromText(settings, *key, "many").ok());
    EXPECT_EQ(core::findSettingKey("GENERAL", "nothing"), nullptr);
    // x exists in both Player and Window, and the two are separate keys.
    EXPECT_NE(core::findSettingKey("Player", "x"), core::findSettingKey("Window", "x"));
}
