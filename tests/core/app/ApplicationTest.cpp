/*
 * Exercises core shutdown and startup with fakes in place of the window and the dialogs. Fixture
 * builds the paths, settings store, loaded settings and runtime in one temporary folder, and
 * close() calls core::shutDown with a 50 ms wait. ScriptedQuestions answers the dialogs and
 * records the order of the questions, and FakeWindow counts saves and reports whether the player
 * was closed. The tests then read the runtime events, the fakes and whether the settings file
 * exists. The startup tests use the process-wide active language and reset it at the end.
 */
#include "core/app/Application.h"
#include "core/app/SystemLanguage.h"
#include "core/ini/IniFile.h"
#include "core/log/LogLine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <thread>

using namespace zd;
using namespace std::chrono_literals;

namespace {

struct ScriptedQuestions : core::ShutdownQuestions {
    bool exitAnswer { true };
    core::SaveAnswer saveAnswer { core::SaveAnswer::No };
    // Lets the tests check both which questions were asked and that none were asked.
    std::vector<core::StringId> asked; // the questions in the order asked

    bool exitWhileBusy() override
    {
        asked.push_back(core::StringId::ExitWhileBusyQuestion);
        return exitAnswer;
    }
    core::SaveAnswer saveModifiedLayout() override
    {
        asked.push_back(core::StringId::SaveModifiedLayoutQuestion);
        return saveAnswer;
    }
};

struct FakeWindow : core::ShutdownHost {
    bool modified { false };
    bool saveSucceeds { true };
    int saves { 0 };
    bool playerClosed { false };

    bool layoutModified() const override { return modified; }
    bool saveLayout() override
    {
        ++saves;
        return saveSucceeds;
    }
    void closePlayer() override { playerClosed = true; }
    // Sets a known width, so a saved settings file shows that window state was captured before
    // writing.
    void captureWindowState(core::Settings& settings) override { settings.windowWidth = 640; }
};

// Members are initialised in declaration order, so dir exists before paths, store and the loaded
// settings are built from it.
struct Fixture {
    test::TempDir dir;
    core::AppPaths paths { core::AppPaths::forDirectory(dir.path()) };
    core::SettingsStore store { paths };
    core::Settings settings { store.load() };
    core::AppRuntime runtime;
    ScriptedQuestions questions;
    FakeWindow window;

    core::ShutdownOutcome close(core::CloseRequest request = core::CloseRequest::Exit)
    {
        return core::shutDown(request, runtime, questions, window, store, settings, 50ms);
    }
    bool settingsWritten() const { return std::filesystem::exists(paths.settingsFile()); }
};

}

TEST(Shutdown, IdleAndUnmodifiedClosesAndSavesTheWindowState)
{
    Fixture f;
    auto outcome = f.close();
    EXPECT_TRUE(outcome.close);
    EXPECT_TRUE(outcome.settingsSaved.ok());
    EXPECT_TRUE(f.questions.asked.empty());
    EXPECT_TRUE(f.window.playerClosed);
    EXPECT_EQ(core::IniFile::load(f.paths.settingsFile())->get("Window", "width"), "640");
}

TEST(Shutdown, BusyDeviceAsksAndNoKeepsRunning)
{
    Fixture f;
    // Resetting deviceIdle marks the device as busy, which makes shutDown ask before closing.
    f.runtime.deviceIdle.reset();
    f.questions.exitAnswer = false;
    EXPECT_FALSE(f.close().close);
    EXPECT_EQ(f.questions.asked, std::vector { core::StringId::ExitWhileBusyQuestion });
    // Answering no leaves the stop event unset and writes no settings file.
    EXPECT_FALSE(f.runtime.stop.isSet()) << "the running job is not stopped";
    EXPECT_FALSE(f.settingsWritten());
}

TEST(Shutdown, BusyDeviceAnsweredYesStopsTheWorkerAndWaitsForIt)
{
    Fixture f;
    f.runtime.deviceIdle.reset();
    // The worker does what a real job would: it waits for the stop request and then reports idle.
    // The 5000 ms wait gives it time to do so.
    std::thread worker([&] {
        f.runtime.stop.wait();
        f.runtime.deviceIdle.set();
    });
    auto outcome = core::shutDown(core::CloseRequest::Exit, f.runtime, f.questions, f.window, f.store, f.settings, 5000ms);
    worker.join();
    EXPECT_TRUE(outcome.close);
    EXPECT_TRUE(f.runtime.deviceIdle.isSet());
}

TEST(Shutdown, AWorkerThatNeverStopsDelaysClosingOnlyByTheWait)
{
    Fixture f;
    f.runtime.deviceIdle.reset();
    // deviceIdle is never set again here, so shutDown returns only after the 50 ms wait runs out.
    EXPECT_TRUE(f.close().close); // the 50 ms wait ends, the program closes regardless
}

TEST(Shutdown, ModifiedLayoutQuestion)
{
    struct Case {
        core::SaveAnswer answer;
        bool saveSucceeds;
        bool closes;
        int saves;
    };
    // Only Yes with a failed save and Cancel keep the program open. No closes without saving.
    Case const cases[] = {
        { core::SaveAnswer::Yes, true, true, 1 },
        { core::SaveAnswer::Yes, false, false, 1 }, // a failed save keeps the layout open
        { core::SaveAnswer::No, true, true, 0 },
        { core::SaveAnswer::Cancel, true, false, 0 },
    };
    for (auto const& c : cases) {
        Fixture f;
        f.window.modified = true;
        f.window.saveSucceeds = c.saveSucceeds;
        f.questions.saveAnswer = c.answer;
        auto outcome = f.close();
        EXPECT_EQ(outcome.close, c.closes);
        EXPECT_EQ(f.window.saves, c.saves);
        // With modified set, a layout save attempt never creates the settings file, so this checks
        // the settings write alone.
        EXPECT_EQ(f.settingsWritten(), c.closes) << "settings are written only when closing";
        EXPECT_EQ(f.runtime.stop.isSet(), c.closes) << "a program that goes on is not left stopped";
    }
}

TEST(Shutdown, EscapeSkipsTheLayoutQuestionAndThePlayer)
{
    Fixture f;
    f.window.modified = true;
    // Escape closes without asking about the modified layout and without closing the player, but
    // still saves the settings.
    EXPECT_TRUE(f.close(core::CloseRequest::Escape).close);
    EXPECT_TRUE(f.questions.asked.empty());
    EXPECT_FALSE(f.window.playerClosed);
    EXPECT_TRUE(f.settingsWritten());
}

TEST(Startup, WritesTheLanguageIdAndLoadsTheChosenLanguage)
{
    test::TempDir dir;
    dir.write("device.txt", "[Current]\nDevice=1\n");
    // The language file maps string number 133 to the text the SaveModifiedLayoutQuestion lookup
    // returns.
    dir.write("Language/lang_deu.ini", "[General]\nLanguage=Deutsch\n[STRINGS]\n133=Speichern?\n");
    dir.write("Zudevadud.ini", "[MISC]\nLanguage=" + (dir / "Language/lang_deu.ini").string() + "\n");

    core::Startup startup = core::startUp(core::AppPaths::forDirectory(dir.path()));
    auto device = core::IniFile::load(dir / "device.txt");
    EXPECT_EQ(device->get("Current", "Device"), "1") << "device.txt keeps its other keys";
    // Only the length is checked, because the ID comes from the machine's locale. The
    // abbreviations in the next test are three letters long.
    EXPECT_EQ(device->get("Language", "LangID")->size(), 3u);
    EXPECT_EQ(core::langString(core::StringId::SaveModifiedLayoutQuestion), "Speichern?");
    ASSERT_EQ(startup.languages.size(), 1u);

    EXPECT_TRUE(core::chooseLanguage(startup, core::kEnglishLanguageCommand));
    EXPECT_EQ(core::langString(core::StringId::SaveModifiedLayoutQuestion), "The CD layout is modified. Do you want to save it?");
    // Choosing English stores the path of lang_eng.ini in the language setting.
    EXPECT_EQ(startup.settings.language, (dir / "Language/lang_eng.ini").string());
    EXPECT_TRUE(core::chooseLanguage(startup, 58000));
    EXPECT_EQ(core::langString(core::StringId::SaveModifiedLayoutQuestion), "Speichern?");
    EXPECT_FALSE(core::chooseLanguage(startup, 58001));
    // The active language is process-wide, so clearing it keeps later tests from seeing German
    // strings.
    core::setActiveLanguage(nullptr);
}

TEST(Startup, LanguageAbbreviationsOfLocales)
{
    // C, POSIX, C.UTF-8 and an empty locale all fall back to ENU. The country decides between
    // variants, as en_US and en_GB show.
    std::pair<char const*, char const*> const cases[] = {
        { "en_US.UTF-8", "ENU" }, { "en_GB", "ENG" }, { "de_DE.UTF-8@euro", "DEU" }, { "de_AT.UTF-8", "DEA" },
        { "fr_FR.UTF-8", "FRA" }, { "fr_LU.UTF-8", "FRA" }, { "es_ES.UTF-8", "ESN" }, { "C", "ENU" },
        { "POSIX", "ENU" }, { "C.UTF-8", "ENU" }, { "", "ENU" }, { "xh_ZA.UTF-8", "XHZ" }, { "eo", "EOO" },
    };
    for (auto const& [locale, expected] : cases)
        EXPECT_EQ(core::languageAbbreviation(locale), expected) << locale;
}

TEST(LogLine, TimeStampAndLineEnd)
{
    std::tm time {};
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    // The time is zero-padded, four spaces follow the bracket, and the line ends in CR LF.
    EXPECT_EQ(core::formatLogLine("Simulation started", time), "[09:05:07]    Simulation started\r\n");
}
