/*
 * Runs zudevadud-cli's settings command in a fresh temporary config folder to check the listed
 * defaults and the clamping of hand-edited values. It also covers set, which changes one key and
 * keeps the rest of the file, the JSON view and the exit statuses for bad use. Each case reads
 * back the settings file or the command output, so the file on disk is part of what is tested.
 */
#include "support/Run.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd::test;

namespace {

// The config folder goes in ZUDEVADUD_CONFIG_DIR, so each test works only in its own TempDir.
CommandResult cli(TempDir const& config, std::string const& arguments)
{
    return runCommand("ZUDEVADUD_CONFIG_DIR=" + shellQuote(config.path().string()) + " "
        + shellQuote((binDir() / "zudevadud-cli").string()) + " " + arguments);
}

}

TEST(CliSettings, FreshMachineShowsEveryDefault)
{
    TempDir config;
    auto result = cli(config, "settings");
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find("Settings file: " + (config / "Zudevadud.ini").string() + "\n"), std::string::npos);
    for (char const* line : { "GENERAL/normalizeRatio = 97\n", "MISC/BackgroundColor = 15204327\n",
             "CDDB/Server = gnudb.gnudb.org\n", "Player/x = 500\n", "MISC/RetryTimes = 5\n",
             "MISC/MP3DecoderWatchDog = 409600\n", "MISC/AlbumArtist = Zudevadud\n" })
        EXPECT_NE(result.output.find(line), std::string::npos) << line;
    // Listing settings only reads, so a machine that never saved any keeps no settings file.
    EXPECT_FALSE(std::filesystem::exists(config / "Zudevadud.ini")) << "showing settings writes no settings file";
}

TEST(CliSettings, HandEditedValuesShowClampedAndTheFileStaysAsItWas)
{
    TempDir config;
    // Sections and keys are written in other cases than the defaults, and every value here is
    // outside what the program accepts.
    std::string const edited = "[general]\ndriver=5\nRECORDER=-2\n[misc]\nRetryTimes=0\nMP3DecoderWatchDog=1000\n";
    config.write("Zudevadud.ini", edited);
    // The second round shows that the first listing did not rewrite the file with the clamped
    // values. The file must still equal the edited text after each run.
    for (int run = 0; run < 2; ++run) {
        auto result = cli(config, "settings");
        ASSERT_EQ(result.exitStatus, 0) << result.output;
        // driver=5, RECORDER=-2, RetryTimes=0 and MP3DecoderWatchDog=1000 are shown as 0, 0, 5 and
        // 409600.
        EXPECT_NE(result.output.find("GENERAL/driver = 0\n"), std::string::npos);
        EXPECT_NE(result.output.find("GENERAL/recorder = 0\n"), std::string::npos);
        EXPECT_NE(result.output.find("MISC/RetryTimes = 5\n"), std::string::npos);
        EXPECT_NE(result.output.find("MISC/MP3DecoderWatchDog = 409600\n"), std::string::npos);
        EXPECT_EQ(readFile(config / "Zudevadud.ini"), edited);
    }
}

TEST(CliSettings, SetChangesOneKeyAndJsonShowsIt)
{
    TempDir config;
    config.write("Zudevadud.ini", "; mine\n[Misc]\nSplitX=1\n");
    ASSERT_EQ(cli(config, "settings set misc/splitx 300").exitStatus, 0);
    // rfind from position 0 succeeds only for a prefix. The comment line and the original key
    // spelling SplitX survive, though the key was set as misc/splitx.
    EXPECT_EQ(readFile(config / "Zudevadud.ini").rfind("; mine\n[Misc]\nSplitX=300\n", 0), 0u);

    // A negative value is a value, not an option.
    ASSERT_EQ(cli(config, "settings set Window/x -8").exitStatus, 0);
    // Window has no section in this file, so the key is written with a new section.
    EXPECT_NE(readFile(config / "Zudevadud.ini").find("\nx=-8\n"), std::string::npos) << readFile(config / "Zudevadud.ini");

    auto json = cli(config, "settings --json");
    ASSERT_EQ(json.exitStatus, 0);
    // Numbers appear unquoted in the JSON and strings quoted, and defaults show beside the keys
    // from the file.
    EXPECT_NE(json.output.find("\"Misc/SplitX\": 300"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"CDDB/Server\": \"gnudb.gnudb.org\""), std::string::npos);
}

TEST(CliSettings, BadUseIsAnError)
{
    TempDir config;
    struct Case {
        char const* arguments;
        int status;
        char const* message;
    };
    // Status 1 marks a refused value or key, and status 2 marks a usage error in the command line
    // itself.
    Case const cases[] = {
        { "settings set Nope/Key 1", 1, "no setting named \"Nope/Key\"" },
        { "settings set GENERAL/maxRatio lots", 1, "wants a decimal number" },
        { "settings set GENERAL/BurnSpeed 5x", 1, "GENERAL/BurnSpeed wants a decimal number, not \"5x\"" },
        { "settings set GENERAL/BurnSpeed ''", 1, "wants a decimal number, not \"\"" },
        { "settings set MISC/RetryTimes 3", 1, "MISC/RetryTimes is read-only" },
        { "settings set MISC/HelpFile x.html", 1, "MISC/HelpFile is read-only" },
        { "settings --bogus", 2, "unknown option --bogus" },
        { "frobnicate", 2, "unknown command \"frobnicate\"" },
    };
    for (auto const& c : cases) {
        auto result = cli(config, c.arguments);
        EXPECT_EQ(result.exitStatus, c.status) << c.arguments;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
    EXPECT_EQ(cli(config, "--version").output, "zudevadud-cli 1.20\n");
    EXPECT_EQ(cli(config, "settings --help").exitStatus, 0);
}
