#pragma once

#include "core/app/AppPaths.h"
#include "core/base/Error.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "core/strings/Language.h"
#include "core/sync/Event.h"

#include <chrono>
#include <vector>

namespace zd::core {

// The process-wide state that lives beside the settings: the device-idle event (set while no
// worker talks to a drive) and the stop event that ends such workers.
struct AppRuntime {
    Event deviceIdle { Event::Initially::Set };
    Event stop;
};

// The start-up steps that need no window, in their order: LangID into device.txt, the settings,
// the active language and the Language menu's items. The window calls this first.
struct Startup {
    AppPaths paths;
    Settings settings;
    std::vector<LanguageMenuItem> languages;
    Status deviceFileWritten; // failing to write device.txt does not stop the program
};
Startup startUp(AppPaths paths);

// Makes the language of a Language menu command active (32815 English, 58000 + n the n-th
// item) and records it in the settings; false for a command that names no item.
bool chooseLanguage(Startup& startup, int command);

enum class SaveAnswer { Yes, No, Cancel };

// The questions of shut-down, answered by a message box or by a test.
class ShutdownQuestions {
public:
    virtual ~ShutdownQuestions() = default;
    // "The CD-ROM is still busy, will you exit anyway?" (ExitWhileBusyQuestion): true for Yes.
    virtual bool exitWhileBusy() = 0;
    // "The CD layout is modified. Do you want to save it?" (SaveModifiedLayoutQuestion).
    virtual SaveAnswer saveModifiedLayout() = 0;
};

// What shut-down needs from the main window.
class ShutdownHost {
public:
    virtual ~ShutdownHost() = default;
    virtual bool layoutModified() const = 0;
    // Runs the Save command; false when nothing was saved (cancelled or failed).
    virtual bool saveLayout() = 0;
    virtual void closePlayer() = 0;
    // Copies the live window placement and column widths into the settings before saving.
    virtual void captureWindowState(Settings& settings) = 0;
};

enum class CloseRequest {
    Exit,   // the Exit command or closing the window: every step
    Escape, // the dialog's cancel action: the busy question, the stop, the save of settings
};

struct ShutdownOutcome {
    bool close { false };  // false: the user chose to keep the program running
    Status settingsSaved;  // the result of writing the settings (when close is true)
};

inline constexpr std::chrono::milliseconds kStopWait { 2000 };

// The orderly shut-down: ask when a device operation runs, signal the stop event and wait up to
// two seconds for the device-idle event, ask about an unsaved layout, close the player, save the
// settings. A layout whose save was chosen but failed keeps the program open, so nothing is lost.
ShutdownOutcome shutDown(CloseRequest request, AppRuntime& runtime, ShutdownQuestions& questions,
    ShutdownHost& host, SettingsStore const& store, Settings& settings,
    std::chrono::milliseconds stopWait = kStopWait);

}
