#pragma once

#include "audio/probe/AudioProbe.h"
#include "core/app/Application.h"
#include "core/layout/AddQueue.h"
#include "core/layout/AddWorker.h"
#include "core/layout/LayoutModel.h"
#include "core/playlist/LayoutDocument.h"
#include "core/sync/Worker.h"
#include "ui/log/LogWindow.h"
#include "ui/window/CommandId.h"
#include "ui/window/EnableRules.h"
#include "ui/window/UserMessages.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;

namespace zd::scsi {
struct DeviceDetection;
}
namespace zd::emulator {
class EmulatedDrive;
}

namespace zd::ui {

class BurnDialog;
class CapacityMeter;
class MainArea;
class OptionsSheet;
class SearchPanel;
class TrackListModel;
class TrackListView;

// The main window: menus, tool bar, search panel, capacity meter, track list and status bar over
// the engine's layout. Files are measured by the add worker on its own thread and arrive here in
// batches; device detection runs on its own thread too, so the window never waits on a drive or
// a file.
class MainWindow : public QMainWindow, private core::ShutdownHost, private core::ShutdownQuestions, private core::DocumentDialogs {
    Q_OBJECT
public:
    struct Options {
        bool detectDevices { true };
        // Message boxes go here; nullptr: real message boxes over the window.
        UserMessages* messages { nullptr };
    };

    MainWindow(core::Startup& startup, Options options);
    ~MainWindow() override;

    // Starts the add worker and the device detection, and queues `paths` (files, playlists,
    // folders named on the command line) for the layout.
    void start(QStringList const& paths = {});
    // Queues files, playlists and folders as a drop on the list does.
    void addPaths(QStringList const& paths);
    // Appends finished entries as rows, as the add worker's batches arrive.
    void appendEntries(std::vector<core::LayoutEntry> entries);

    // Runs a command as its menu item, accelerator or tool bar button does.
    void runCommand(CommandId command);
    bool commandEnabled(CommandId command) const;
    QAction* action(CommandId command) const;

    core::LayoutModel& layout() { return m_layout; }
    core::LayoutDocument& document() { return m_document; }
    TrackListView* trackList() const { return m_list; }
    CapacityMeter* meter() const { return m_meter; }
    SearchPanel* searchPanel() const { return m_search; }
    MainArea* mainArea() const { return m_area; }
    LogWindow* logWindow() const { return m_log; }
    QToolBar* toolBar() const { return m_toolBar; }
    QString statusDeviceText() const;
    QString statusTotalsText() const;
    bool devicesDetected() const { return m_detectionDone; }
    // The emulated drive of this machine's devices (after detection), for tests and the burn.
    std::shared_ptr<emulator::EmulatedDrive> emulatedDrive() const { return m_emulated; }
    // Waits (with the event loop running) until the add queue is empty and its rows are in.
    void waitForAdds();

    // Makes the language of a Language menu command active and applies it to the window.
    void chooseLanguage(int command);

    // Called with each burn dialog and Options sheet before it runs (tests drive them from here).
    std::function<void(BurnDialog&)> burnDialogOpened;
    std::function<void(OptionsSheet&)> optionsOpened;
    // The file dialogs of Open and Save As; tests replace them.
    std::function<std::optional<std::filesystem::path>()> chooseOpenFile;
    std::function<std::optional<std::filesystem::path>()> chooseSaveFile;
    std::function<QStringList()> chooseAddFiles;

signals:
    void devicesReady();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class AddEvents;

    // Building the window.
    void createActions();
    void createMenus();
    void createToolBar();
    void createTrackPopup();
    void connectList();
    void retranslate();
    void refreshCommands();
    void refreshTitle();
    void refreshTotals();
    void restoreColumns();
    void applySavedPlacement();

    // Commands.
    void addFiles();
    void deleteSelected();
    void moveSelected(bool up);
    void copyToc();
    void play();
    void burn();
    void trayCommand(CommandId command);
    void openVolumeControl();
    void openHelp();
    void showLog();
    void toggleSearchPanel();
    void notBuiltYet(CommandId command);
    void clearSearchResults();

    // Engine events, on the window's thread.
    void takeReadyEntries();
    void detectDevices();
    void openOptions();
    void onDevicesDetected(std::shared_ptr<scsi::DeviceDetection> detection, std::shared_ptr<emulator::EmulatedDrive> emulated);

    // core::ShutdownHost
    bool layoutModified() const override;
    bool saveLayout() override;
    void closePlayer() override { }
    void captureWindowState(core::Settings& settings) override;
    // core::ShutdownQuestions
    bool exitWhileBusy() override;
    core::SaveAnswer saveModifiedLayout() override;
    // core::DocumentDialogs
    core::SaveAnswer askSaveModified() override;
    std::optional<std::filesystem::path> chooseFileToOpen() override;
    std::optional<std::filesystem::path> chooseFileToSave() override;
    void showError(std::string const& text) override;

    core::Startup& m_startup;
    Options m_options;
    std::unique_ptr<UserMessages> m_ownMessages;
    UserMessages* m_messages;
    core::AppRuntime m_runtime;

    core::LayoutModel m_layout;
    core::AddQueue m_queue;
    core::LayoutDocument m_document;
    audio::AudioProbe m_probe;

    TrackListModel* m_model;
    TrackListView* m_list;
    CapacityMeter* m_meter;
    SearchPanel* m_search;
    MainArea* m_area;
    LogWindow* m_log;
    LogWindowSink m_logSink;
    QToolBar* m_toolBar { nullptr };
    QLabel* m_statusDevice;
    QLabel* m_statusTotals;
    QMenu* m_popup { nullptr };
    QMenu* m_languageMenu { nullptr };
    QActionGroup* m_languageGroup { nullptr };
    std::vector<QMenu*> m_menus;
    std::map<CommandId, QAction*> m_actions;
    std::map<int, QAction*> m_languageActions;

    bool m_followingList { false }; // the layout takes the list's selection: no echo back
    bool m_appending { false };     // a batch of rows is going in
    bool m_recorder { false };
    bool m_detectionDone { false };
    QString m_deviceText;
    std::shared_ptr<scsi::DeviceDetection> m_detection;
    std::shared_ptr<emulator::EmulatedDrive> m_emulated;
    BurnDialog* m_burnDialog { nullptr };
    core::Worker m_tray; // Eject CD and Close CD-ROM talk to the drive here

    std::unique_ptr<AddEvents> m_addEvents;
    std::unique_ptr<core::AddWorker> m_addWorker;
    core::Worker m_detector;
    // Expands dropped folders and playlists into files on its own thread, batch after batch.
    std::mutex m_expandMutex;
    std::vector<std::filesystem::path> m_toExpand;
    bool m_expanding { false };
    core::Worker m_expander;
};

}
