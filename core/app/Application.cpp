#include "core/app/Application.h"

#include "core/app/SystemLanguage.h"
#include "core/ini/IniFile.h"

namespace zd::core {

Startup startUp(AppPaths paths)
{
    Startup startup;
    startup.paths = std::move(paths);
    startup.deviceFileWritten = writeLanguageId(startup.paths.deviceFile(), systemLanguageAbbreviation());

    SettingsStore store(startup.paths);
    startup.settings = store.load();
    setActiveLanguage(std::make_shared<Language const>(Language::load(startup.settings.language)));
    startup.languages = enumerateLanguages(startup.paths.appDir);
    return startup;
}

bool chooseLanguage(Startup& startup, int command)
{
    std::filesystem::path file;
    std::filesystem::path help;
    if (command == kEnglishLanguageCommand) {
        file = startup.paths.appDir / "Language" / "lang_eng.ini";
        help = startup.paths.appDir / "Help" / "lang_eng.html";
    } else {
        auto const* item = [&]() -> LanguageMenuItem const* {
            for (auto const& candidate : startup.languages) {
                if (candidate.command == command)
                    return &candidate;
            }
            return nullptr;
        }();
        if (!item)
            return false;
        file = item->file;
        help = item->helpFile;
    }
    startup.settings.language = file.string();
    startup.settings.helpFile = help.string();
    setActiveLanguage(std::make_shared<Language const>(Language::load(file)));
    return true;
}

ShutdownOutcome shutDown(CloseRequest request, AppRuntime& runtime, ShutdownQuestions& questions,
    ShutdownHost& host, SettingsStore const& store, Settings& settings, std::chrono::milliseconds stopWait)
{
    if (!runtime.deviceIdle.isSet() && !questions.exitWhileBusy())
        return {};

    runtime.stop.set();
    runtime.deviceIdle.waitFor(stopWait);

    if (request == CloseRequest::Exit) {
        if (host.layoutModified()) {
            switch (questions.saveModifiedLayout()) {
            case SaveAnswer::Cancel:
                // The program goes on: later jobs must not start out stopped.
                runtime.stop.reset();
                return {};
            case SaveAnswer::Yes:
                if (!host.saveLayout()) {
                    runtime.stop.reset();
                    return {};
                }
                break;
            case SaveAnswer::No:
                break;
            }
        }
        host.closePlayer();
    }

    host.captureWindowState(settings);
    ShutdownOutcome outcome;
    outcome.close = true;
    outcome.settingsSaved = store.save(settings);
    return outcome;
}

}
