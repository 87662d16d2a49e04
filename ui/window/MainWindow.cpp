/*
 * Runs the main window: it builds one window-wide action per CommandId, then lays out the menus,
 * tool bar and track popup from those actions, and owns the layout, its list model and view, the
 * capacity meter, the search panel and the log. Paths travel from addPaths through an expander
 * thread that walks them into files, onto m_queue for the add worker, back through AddEvents as
 * queued calls, and into the layout in batches. Model signals then keep the list selection, status
 * bar, title and enabled commands in step with the layout. Device detection and tray moves run on
 * their own threads and post their results back to the GUI thread. start() must follow
 * construction before any add can finish, and closing goes through core::shutDown, which calls
 * back into this window to ask, save and capture its state.
 */
#include "ui/window/MainWindow.h"

#include "audio/probe/ProbeMpeg.h"
#include "core/layout/DroppedPaths.h"
#include "core/settings/SettingsStore.h"
#include "core/strings/Language.h"
#include "emulator/MachineDevices.h"
#include "scsi/identify/DetectDevices.h"
#include "burn/driver/RecorderDriverFactory.h"
#include "emulator/EmulatedDrive.h"
#include "ui/about/AboutDialog.h"
#include "ui/burn/BurnDialog.h"
#include "ui/burn/CdTextDialog.h"
#include "ui/layout/CapacityMeter.h"
#include "ui/layout/TrackListModel.h"
#include "ui/layout/TrackListView.h"
#include "ui/search/SearchPanel.h"
#include "ui/text/UiText.h"
#include "ui/options/OptionsSheet.h"
#include "ui/window/MainArea.h"
#include "ui/window/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

namespace zd::ui {

using core::StringId;

// Takes the add worker's reports on its thread. Entries gather in a list; the first of a batch
// posts one call that moves all waiting entries into the layout at once, so a thousand files
// cost a few window updates, not a thousand.
class MainWindow::AddEvents final : public core::AddWorkerEvents {
public:
    // The window is not owned here; the window holds this object in m_addEvents and it lives until
    // the window is destroyed.
    explicit AddEvents(MainWindow* window) : m_window(window) { }

    // Runs on the worker's thread. Only the push that takes the list from empty to one entry posts
    // a call, and take() empties the list again. Example: three entries arrive before the event
    // loop runs, so the first posts, the second and third only append, and one takeReadyEntries
    // moves all three.
    void entryReady(core::LayoutEntry entry) override
    {
        std::lock_guard lock(m_mutex);
        m_ready.push_back(std::move(entry));
        if (m_ready.size() == 1)
            QMetaObject::invokeMethod(m_window, [window = m_window] { window->takeReadyEntries(); }, Qt::QueuedConnection);
    }
    // The override cursor is a stack on the GUI thread, so each busy=true must be matched by a
    // later busy=false. Queued calls keep the set and the restore in the order the worker reported
    // them.
    void busyChanged(bool busy) override
    {
        QMetaObject::invokeMethod(m_window, [busy] {
            if (busy)
                QApplication::setOverrideCursor(Qt::BusyCursor);
            else
                QApplication::restoreOverrideCursor();
        }, Qt::QueuedConnection);
    }
    // Opening the log touches widgets, so the worker hands it to the GUI thread as a queued call.
    void showLog() override
    {
        QMetaObject::invokeMethod(m_window, [window = m_window] { window->showLog(); }, Qt::QueuedConnection);
    }

    // Swaps the list out under the lock and leaves it empty, so the next entryReady posts a fresh
    // call.
    std::vector<core::LayoutEntry> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_ready, {});
    }
    // Lets waitForAdds see whether posted entries are still waiting to be taken.
    bool empty() const
    {
        std::lock_guard lock(m_mutex);
        return m_ready.empty();
    }

private:
    MainWindow* m_window;
    // Mutable so that the const empty() can still lock it.
    mutable std::mutex m_mutex;
    std::vector<core::LayoutEntry> m_ready;
};

namespace {

// Section names the language files are searched under: menu texts in one, tool bar texts in the
// other.
constexpr char const* kMenuSection = "MAIN_MENU";
constexpr char const* kWindowSection = "MAIN_WINDOW";

// The menu items: command and built-in text (the shortcuts belong to the actions).
struct MenuItem {
    CommandId command;
    char const* text;
};

// Looks the text up by the command's number in the menu section and falls back to the built-in
// English text when the language has none.
QString menuText(CommandId command, char const* builtIn)
{
    return uiText(kMenuSection, int(command), QString::fromUtf8(builtIn));
}

// Shared by the open and save dialogs; Qt separates filter entries with ";;".
QString playlistFilter()
{
    return QStringLiteral("M3U Playlist(*.m3u);;PLS Playlist(*.pls)");
}

// A filter of string 315 style "Sound files(*.wav;*.mp3)" in Qt's form "Sound files(*.wav *.mp3)".
QString qtFilter(QString text)
{
    // The text arrives by value, so replace edits this copy and returns it. Every semicolon is
    // replaced, including any in the description before the parentheses.
    return text.replace(';', ' ');
}

}

// When the options bring a message sink, the window uses it and owns none; otherwise it makes its
// own MessageBoxes and points m_messages at it. The search panel gets two hooks: one appends a
// found entry straight into the layout, and the other clears the search results the same way the
// menu command does.
MainWindow::MainWindow(core::Startup& startup, Options options)
    : m_startup(startup)
    , m_options(options)
    , m_ownMessages(options.messages ? nullptr : std::make_unique<MessageBoxes>(this))
    , m_messages(options.messages ? options.messages : m_ownMessages.get())
    , m_document(m_layout, m_queue, *this)
    , m_probe(startup.settings.mp3DecoderWatchDog)
    , m_model(new TrackListModel(m_layout, this))
    , m_list(new TrackListView)
    , m_meter(new CapacityMeter)
    , m_search(new SearchPanel(m_probe, *m_messages,
          SearchPanel::Hooks {
              [this](core::LayoutEntry entry) { m_layout.append(std::move(entry)); },
              [this] { clearSearchResults(); } }))
    , m_area(new MainArea(m_search, m_meter, m_list))
    , m_log(new LogWindow(this))
    , m_logSink(m_log)
    , m_statusDevice(new QLabel)
    , m_statusTotals(new QLabel)
{
    core::Settings& settings = m_startup.settings;
    // The watchdog value is copied into the measure callback, so changing the setting later does
    // not reach this callback.
    int const resyncLimit = settings.mp3DecoderWatchDog;
    // The callback gets a const entry, so measureMpeg works on a copy and only the cdBytes it
    // fills in is returned; any measuring error is passed back as it is.
    m_layout.setMeasure([resyncLimit](core::LayoutEntry const& entry) -> Result<std::uint32_t> {
        core::LayoutEntry copy = entry;
        auto measured = audio::measureMpeg(copy, resyncLimit);
        if (!measured.ok())
            return measured.error();
        return copy.cdBytes;
    });

    // The model must be set first: connectList reads the view's selection model and restoreColumns
    // resizes header sections, and neither exists before a model is set.
    m_list->setModel(m_model);
    m_model->setColours(settings.backgroundColor, settings.textColor);
    m_search->setListFiles(settings.listFile);
    setCentralWidget(m_area);
    m_area->setSplitX(settings.splitX);
    m_area->setSearchPanelShown(settings.showSearchPanel);
    // Keeps the setting current while the splitter is dragged, so the position survives even
    // without captureWindowState.
    connect(m_area, &MainArea::splitMoved, this, [this](int x) { m_startup.settings.splitX = x; });
    // Each busy=true from the search pushes one override cursor and each busy=false pops it, so
    // the two must pair up.
    connect(m_search, &SearchPanel::busyChanged, this, [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    statusBar()->setSizeGripEnabled(true);
    // The device label keeps a fixed minimum width, and the totals label gets stretch 1 so it
    // takes the rest of the bar.
    m_statusDevice->setMinimumWidth(251);
    statusBar()->addWidget(m_statusDevice);
    statusBar()->addWidget(m_statusTotals, 1);

    // Order matters: the menus, tool bar and popup look actions up with at(), which throws if
    // createActions has not made them, and retranslate below needs every menu, button and popup
    // item to exist.
    createActions();
    createMenus();
    createToolBar();
    createTrackPopup();
    connectList();
    restoreColumns();
    setAcceptDrops(false); // the list takes the drops
    resize(780, 540);

    // Detection has not run yet, so the status bar starts with the no-writer text until
    // onDevicesDetected replaces it.
    m_deviceText = uiString(StringId::NoCdWriterFound);
    // Every action and menu was created with an empty text; this call fills them all in from the
    // current language.
    retranslate();
}

// The search, worker, expander, detector and tray threads run code that captures this. They are
// told to stop and are joined here, while the members they use still exist.
MainWindow::~MainWindow()
{
    m_search->stopAll();
    m_runtime.stop.set();
    // Closing the queue lets a worker blocked waiting for requests wake up and end.
    m_queue.close();
    if (m_addWorker)
        m_addWorker->stop();
    m_expander.requestStop();
    m_expander.join();
    m_detector.join();
    m_tray.join();
    // Detaching the observer stops the layout from calling back into a window that is going away.
    m_layout.setObserver(nullptr);
}

// ---- building the window ----

void MainWindow::createActions()
{
    // Each action uses a window-wide shortcut and is added to the window itself, so its key works
    // even when no menu holding it is open. Triggering always goes through runCommand, which
    // checks commandEnabled first. Texts are left empty here for retranslate to fill in.
    auto make = [this](CommandId command, QKeySequence keys = {}) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        m_actions[command] = action;
        addAction(action);
    };
    make(CommandId::FileNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    make(CommandId::FileOpen, QKeySequence(Qt::CTRL | Qt::Key_O));
    make(CommandId::FileSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    make(CommandId::FileSaveAs);
    make(CommandId::FileCdTextInfo);
    make(CommandId::FilePrintCover);
    make(CommandId::FileLog);
    make(CommandId::FileExit);
    make(CommandId::EditAddFiles, QKeySequence(Qt::CTRL | Qt::Key_F));
    make(CommandId::EditImport, QKeySequence(Qt::CTRL | Qt::Key_I));
    make(CommandId::EditDelete, QKeySequence(Qt::Key_Delete));
    make(CommandId::EditDeleteAll);
    make(CommandId::EditMoveUp, QKeySequence(Qt::CTRL | Qt::Key_Up));
    make(CommandId::EditMoveDown, QKeySequence(Qt::CTRL | Qt::Key_Down));
    make(CommandId::EditSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A));
    make(CommandId::EditSelectNone);
    make(CommandId::EditClearSearch, QKeySequence(Qt::CTRL | Qt::Key_R));
    make(CommandId::EditProperty, QKeySequence(Qt::Key_Return));
    make(CommandId::EditCopyToc, QKeySequence(Qt::CTRL | Qt::Key_C));
    make(CommandId::ActionBurn, QKeySequence(Qt::CTRL | Qt::Key_B));
    make(CommandId::ActionPlay, QKeySequence(Qt::CTRL | Qt::Key_P));
    make(CommandId::ActionEject, QKeySequence(Qt::CTRL | Qt::Key_X));
    make(CommandId::ActionCloseTray, QKeySequence(Qt::CTRL | Qt::Key_Z));
    make(CommandId::ActionVolume, QKeySequence(Qt::CTRL | Qt::Key_V));
    make(CommandId::PrefOptions, QKeySequence(Qt::CTRL | Qt::Key_Q));
    make(CommandId::PrefSearchPanel);
    make(CommandId::PrefNoSkins);
    make(CommandId::HelpContent, QKeySequence(Qt::Key_F1));
    make(CommandId::HelpHomePage);
    make(CommandId::HelpNewVersion);
    make(CommandId::AppAbout);
    // The search panel item shows a check mark; refreshCommands sets that mark from the area. No
    // Skins starts checked, and runCommand keeps it checked.
    m_actions[CommandId::PrefSearchPanel]->setCheckable(true);
    m_actions[CommandId::PrefNoSkins]->setCheckable(true);
    m_actions[CommandId::PrefNoSkins]->setChecked(true);

    // Icons come from the running style's standard set, so they follow the platform theme.
    QStyle* style = QApplication::style();
    m_actions[CommandId::FileNew]->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    m_actions[CommandId::FileOpen]->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    m_actions[CommandId::FileSave]->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    m_actions[CommandId::EditAddFiles]->setIcon(style->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_actions[CommandId::EditImport]->setIcon(style->standardIcon(QStyle::SP_DriveCDIcon));
    m_actions[CommandId::EditDelete]->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    m_actions[CommandId::EditMoveUp]->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
    m_actions[CommandId::EditMoveDown]->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
    m_actions[CommandId::ActionPlay]->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    m_actions[CommandId::EditProperty]->setIcon(style->standardIcon(QStyle::SP_FileDialogInfoView));
    m_actions[CommandId::ActionBurn]->setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
}

void MainWindow::createMenus()
{
    // A nullopt entry stands for a separator. Each menu refreshes every command's enabled state
    // just before it opens. Menus are stored in the order they are made, and retranslate relies on
    // that order to title them.
    auto addMenu = [this](std::initializer_list<std::optional<CommandId>> items) {
        QMenu* menu = menuBar()->addMenu(QString());
        for (auto const& item : items) {
            if (item)
                menu->addAction(m_actions.at(*item));
            else
                menu->addSeparator();
        }
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshCommands);
        m_menus.push_back(menu);
        return menu;
    };
    addMenu({ CommandId::FileNew, CommandId::FileOpen, CommandId::FileSave, CommandId::FileSaveAs, std::nullopt,
        CommandId::FileCdTextInfo, CommandId::FilePrintCover, std::nullopt, CommandId::FileLog, std::nullopt,
        CommandId::FileExit });
    addMenu({ CommandId::EditAddFiles, CommandId::EditImport, std::nullopt, CommandId::EditDelete,
        CommandId::EditDeleteAll, std::nullopt, CommandId::EditMoveUp, CommandId::EditMoveDown, std::nullopt,
        CommandId::EditSelectAll, CommandId::EditSelectNone, CommandId::EditClearSearch, std::nullopt,
        CommandId::EditProperty, CommandId::EditCopyToc });
    addMenu({ CommandId::ActionBurn, CommandId::ActionPlay, std::nullopt, CommandId::ActionEject,
        CommandId::ActionCloseTray, std::nullopt, CommandId::ActionVolume });
    // Preference holds Options, then a language submenu, the search panel toggle and a skins
    // submenu, in that order.
    QMenu* preference = addMenu({ CommandId::PrefOptions });
    m_languageMenu = preference->addMenu(QString());
    // The group makes the language items exclusive, so checking one unchecks the rest.
    m_languageGroup = new QActionGroup(this);
    // Language items are keyed by their language command, with English first and then each
    // language found at startup. Their texts are set later by retranslate.
    auto addLanguage = [this](int command) {
        auto* action = m_languageMenu->addAction(QString());
        action->setCheckable(true);
        m_languageGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, command] { chooseLanguage(command); });
        m_languageActions[command] = action;
    };
    addLanguage(core::kEnglishLanguageCommand);
    for (auto const& item : m_startup.languages)
        addLanguage(item.command);
    preference->addAction(m_actions.at(CommandId::PrefSearchPanel));
    QMenu* skins = preference->addMenu(QString());
    // retranslate finds this submenu by its object name, since no member keeps a pointer to it.
    skins->setObjectName(QStringLiteral("skinsMenu"));
    skins->addAction(m_actions.at(CommandId::PrefNoSkins));
    addMenu({ CommandId::HelpContent, CommandId::HelpHomePage, CommandId::HelpNewVersion, std::nullopt,
        CommandId::AppAbout });
}

void MainWindow::createToolBar()
{
    // Buttons show their icon text under a 32x32 icon. That text is the action's iconText, set
    // separately from the menu text in retranslate.
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    for (auto command : { CommandId::FileNew, CommandId::FileOpen, CommandId::FileSave })
        m_toolBar->addAction(m_actions.at(command));
    m_toolBar->addSeparator();
    for (auto command : { CommandId::EditAddFiles, CommandId::EditImport, CommandId::EditDelete, CommandId::EditMoveUp, CommandId::EditMoveDown })
        m_toolBar->addAction(m_actions.at(command));
    m_toolBar->addSeparator();
    for (auto command : { CommandId::ActionPlay, CommandId::EditProperty })
        m_toolBar->addAction(m_actions.at(command));
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions.at(CommandId::ActionBurn));
}

void MainWindow::createTrackPopup()
{
    // The popup uses its own QAction objects rather than the menu bar's, so its items can carry
    // different texts. Each item keeps its command number in data(), which the context menu
    // handler and retranslate both read back.
    m_popup = new QMenu(this);
    // The popup's own texts (section POPUP_MENU) are set by retranslate(); its actions run the
    // same commands as the menu bar.
    for (auto command : { CommandId::ActionPlay, CommandId::EditAddFiles, CommandId::EditDelete, CommandId::EditClearSearch }) {
        auto* item = m_popup->addAction(QString());
        item->setData(int(command));
        connect(item, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    m_popup->addSeparator();
    for (auto command : { CommandId::EditMoveUp, CommandId::EditMoveDown, CommandId::EditProperty }) {
        auto* item = m_popup->addAction(QString());
        item->setData(int(command));
        connect(item, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
}

void MainWindow::connectList()
{
    // Files dropped on the list go down the same expand-and-queue path as start-up paths.
    connect(m_list, &TrackListView::filesDropped, this, &MainWindow::addPaths);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { runCommand(CommandId::ActionPlay); });
    // A drag reports each swap of adjacent positions as it happens, and the layout finishes the
    // move once the drag ends.
    connect(m_list, &TrackListView::dragSwap, this, [this](int from, int to) { m_layout.dragSwap(std::size_t(from), std::size_t(to)); });
    connect(m_list, &TrackListView::dragEnded, this, [this] { m_layout.endDrag(); });
    // The popup items are not in m_actions, so refreshCommands alone does not cover them; each one
    // is enabled here from the command stored in its data().
    connect(m_list, &TrackListView::contextMenuAt, this, [this](QPoint const& at) {
        refreshCommands();
        for (QAction* item : m_popup->actions()) {
            if (!item->isSeparator())
                item->setEnabled(commandEnabled(CommandId(item->data().toInt())));
        }
        m_popup->popup(at);
    });
    // The list may select several rows; the layout keeps the first of them as its selection.
    // A selection the layout makes (a row added, moved or deleted) becomes the list's only one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // -1 from the list means nothing is selected, which becomes nullopt for the layout.
        int row = m_list->firstSelectedRow();
        auto wanted = row < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(row));
        // The layout is only told when its selection really differs. m_followingList tells the
        // model's selection handler below that the list itself caused the change, so it must not
        // collapse a multi-row selection to one row.
        if (m_layout.selected() != wanted) {
            m_followingList = true;
            m_layout.select(wanted);
            m_followingList = false;
        }
        refreshCommands();
    });
    connect(m_model, &TrackListModel::layoutSelectionChanged, this, [this](int row) {
        // During appendEntries every appended row may move the selection; the list is synced once,
        // after the batch.
        if (m_appending)
            return; // the batch selects its last row once, at its end
        // Example: rows 2 and 5 are selected in the list and a delete makes the layout select row
        // 3, so the list is reset to only row 3. When the change came from the list itself, the
        // list is left as the user made it.
        if (!m_followingList && (m_list->firstSelectedRow() != row || m_list->selectionModel()->selectedRows().size() > 1))
            m_list->selectOnly(row);
        refreshCommands();
    });
    connect(m_model, &TrackListModel::layoutTotalsChanged, this, &MainWindow::refreshTotals);
    connect(m_model, &TrackListModel::layoutModifiedChanged, this, [this] {
        refreshTitle();
        refreshCommands();
    });
    // A failing check on a row is shown to the user as an error; the row number is not used.
    connect(m_model, &TrackListModel::checkFailed, this, [this](int, QString const& text) { m_messages->inform(text, UserMessages::Icon::Error); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &MainWindow::refreshCommands);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &MainWindow::refreshCommands);
}

// Column 0 gets a fixed width, and columns 1 to 5 take the saved title, artist, album, length and
// location widths. Negative saved widths are clamped to 0. captureWindowState writes these back
// from the same sections.
void MainWindow::restoreColumns()
{
    core::Settings const& s = m_startup.settings;
    QHeaderView* header = m_list->header();
    header->resizeSection(0, 45);
    int const widths[] = { s.titleWidth, s.artistWidth, s.albumWidth, s.lengthWidth, s.locationWidth };
    for (int i = 0; i < 5; ++i)
        header->resizeSection(i + 1, std::max(widths[i], 0));
}

// Re-applies every visible text from the current language. It runs once at construction and again
// after each language change, so it must only set texts and never create widgets.
void MainWindow::retranslate()
{
    static MenuItem const items[] = {
        { CommandId::FileNew, "&New CD Layout" },
        { CommandId::FileOpen, "&Open CD Layout..." },
        { CommandId::FileSave, "&Save" },
        { CommandId::FileSaveAs, "Save As..." },
        { CommandId::FileCdTextInfo, "CD Text &Info..." },
        { CommandId::FilePrintCover, "Print Cover..." },
        { CommandId::FileLog, "&Log" },
        { CommandId::FileExit, "&Exit" },
        { CommandId::EditAddFiles, "Add &Files..." },
        { CommandId::EditImport, "Import Audio CD Tracks" },
        { CommandId::EditDelete, "&Delete" },
        { CommandId::EditDeleteAll, "Delete All" },
        { CommandId::EditMoveUp, "Move &Up" },
        { CommandId::EditMoveDown, "Move &Down" },
        { CommandId::EditSelectAll, "Select &All" },
        { CommandId::EditSelectNone, "Select None" },
        { CommandId::EditClearSearch, "&Clear Search Result" },
        { CommandId::EditProperty, "Property" },
        { CommandId::EditCopyToc, "Copy TOC to Clipboard" },
        { CommandId::ActionBurn, "&Burn Now!" },
        { CommandId::ActionPlay, "Play" },
        { CommandId::ActionEject, "&Eject CD" },
        { CommandId::ActionCloseTray, "&Close CD-ROM" },
        { CommandId::ActionVolume, "&Volume Control" },
        { CommandId::PrefOptions, "&Options..." },
        { CommandId::PrefSearchPanel, "Search Panel" },
        { CommandId::PrefNoSkins, "No Skins" },
        { CommandId::HelpContent, "&Content" },
        { CommandId::HelpHomePage, "Program &Home Page" },
        { CommandId::HelpNewVersion, "Check For &New Version" },
        { CommandId::AppAbout, "&About..." },
    };
    for (auto const& item : items) {
        // A language file may carry the accelerator label after a tab; Qt shows the shortcut
        // itself.
        QString text = menuText(item.command, item.text).section('\t', 0, 0);
        m_actions.at(item.command)->setText(text);
    }
    char const* const menuNames[] = { "&File", "&Edit", "&Action", "&Preference", "&Help" };
    // Menu titles are keyed by position: index 0 gives "item_01" and index 4 gives "item_05". The
    // built-in names list the five menus in the order createMenus makes them.
    for (std::size_t i = 0; i < m_menus.size(); ++i)
        m_menus[i]->setTitle(uiText(kMenuSection, QStringLiteral("item_%1").arg(i + 1, 2, 10, QChar('0')).toStdString(), QString::fromUtf8(menuNames[i])));
    m_languageMenu->setTitle(uiText(kMenuSection, "item_language", QStringLiteral("&Language")));
    // The skins submenu is found by the object name set in createMenus.
    for (QMenu* menu : findChildren<QMenu*>(QStringLiteral("skinsMenu")))
        menu->setTitle(uiText(kMenuSection, "item_skins", QStringLiteral("Skins")));
    // English has no action in m_actions; its text is looked up under PrefEnglish's number, while
    // installed languages show their display names as they are.
    m_languageActions.at(core::kEnglishLanguageCommand)->setText(menuText(CommandId::PrefEnglish, "&English"));
    for (auto const& item : m_startup.languages)
        m_languageActions.at(item.command)->setText(qs(item.displayName));
    // The active language is the one whose file the settings name; English otherwise.
    int activeCommand = core::kEnglishLanguageCommand;
    // Compares the settings' language file with each language's file. The last match wins, and
    // English stays checked when none matches.
    for (auto const& item : m_startup.languages) {
        if (item.file == std::filesystem::path(m_startup.settings.language))
            activeCommand = item.command;
    }
    m_languageActions.at(activeCommand)->setChecked(true);

    // Tool bar texts (section MAIN_WINDOW, keyed by string id) and tooltips (string table).
    struct Button {
        CommandId command;
        StringId text;
        char const* builtIn;
        StringId tip;
    };
    static Button const buttons[] = {
        { CommandId::FileNew, StringId::NewButton, "New", StringId::NewLayoutTip },
        { CommandId::FileOpen, StringId::OpenButton, "Open", StringId::OpenLayoutTip },
        { CommandId::FileSave, StringId::LogButton, "Save", StringId::SaveLayoutTip },
        { CommandId::EditAddFiles, StringId::AddButton, "Add", StringId::AddFilesTip },
        { CommandId::EditImport, StringId::ImportButton, "Import", StringId::ImportTracksTip },
        { CommandId::EditDelete, StringId::DeleteButton, "Delete", StringId::DeleteItemsTip },
        { CommandId::EditMoveUp, StringId::MoveUpButton, "Move Up", StringId::MoveUpTip },
        { CommandId::EditMoveDown, StringId::MoveDownButton, "Move Down", StringId::MoveDownTip },
        { CommandId::ActionPlay, StringId::PlayButton, "Play", StringId::PlayTip },
        { CommandId::EditProperty, StringId::PropertyButton, "Property", StringId::PropertiesTip },
        { CommandId::ActionBurn, StringId::BurnNowButton, "Burn Now!", StringId::BurnTip },
    };
    // setIconText changes only the tool bar label, so the menu item keeps its own text and
    // mnemonic; the tooltip comes from the string table.
    for (auto const& button : buttons) {
        QAction* action = m_actions.at(button.command);
        action->setIconText(uiText(kWindowSection, int(button.text), QString::fromUtf8(button.builtIn)));
        action->setToolTip(uiString(button.tip));
    }

    static std::pair<CommandId, StringId> const popupTexts[] = {
        { CommandId::ActionPlay, StringId::PlayMenuItem },
        { CommandId::EditAddFiles, StringId::AddFilesMenuItem },
        { CommandId::EditDelete, StringId::DeleteMenuItem },
        { CommandId::EditClearSearch, StringId::ClearSearchResultMenuItem },
        { CommandId::EditMoveUp, StringId::MoveUpMenuItem },
        { CommandId::EditMoveDown, StringId::MoveDownMenuItem },
        { CommandId::EditProperty, StringId::PropertyMenuItem },
    };
    // Popup items are matched to their texts through the command number kept in data(); separators
    // carry none and are skipped. Texts are trimmed of surrounding white space.
    for (QAction* item : m_popup->actions()) {
        for (auto const& [command, text] : popupTexts) {
            if (!item->isSeparator() && item->data().toInt() == int(command))
                item->setText(uiString(text, "POPUP_MENU").trimmed());
        }
    }

    // Each child widget holds its own texts and re-reads them from the new language.
    m_model->retranslate();
    m_meter->retranslate();
    m_search->retranslate();
    m_log->retranslate();
    // A found recorder keeps the detection's device text. When detection found no writer, that
    // text is replaced by the no-writer string in the new language.
    if (m_recorder && m_detection)
        m_deviceText = qs(m_detection->statusDevice);
    else if (!m_recorder)
        m_deviceText = uiString(StringId::NoCdWriterFound);
    m_statusDevice->setText(m_deviceText);
    // The layout recomputes its totals first, so the status text shown next comes out of that
    // recomputation.
    m_layout.refreshTotals();
    refreshTotals();
}

// ---- state shown ----

bool MainWindow::commandEnabled(CommandId command) const
{
    // A snapshot of the layout and the recorder flag; the actual enable rules live in
    // ui::commandEnabled. With no selection, state.selected keeps its default.
    CommandState state;
    state.rows = int(m_layout.size());
    if (auto selected = m_layout.selected())
        state.selected = int(*selected);
    state.modified = m_layout.modified();
    state.recorder = m_recorder;
    return ui::commandEnabled(command, state);
}

QAction* MainWindow::action(CommandId command) const
{
    // at() throws std::out_of_range for a command that has no action, such as PrefEnglish, whose
    // item lives in m_languageActions instead.
    return m_actions.at(command);
}

void MainWindow::refreshCommands()
{
    for (auto& [command, action] : m_actions)
        action->setEnabled(commandEnabled(command));
    // The check mark is read from the area each time, so it stays right however the panel was
    // shown or hidden.
    m_actions.at(CommandId::PrefSearchPanel)->setChecked(m_area->searchPanelShown());
}

void MainWindow::refreshTitle()
{
    // A layout never saved or opened has no file name and shows the new-layout title; otherwise
    // the document's title is shown.
    QString name = m_document.fileName().empty() ? uiString(StringId::NewLayoutTitle) : qs(m_document.title());
    setWindowTitle(QStringLiteral("Zudevadud - [%1]").arg(name));
}

void MainWindow::refreshTotals()
{
    // Totals change with every add or remove, so the title and the command states are refreshed
    // along with the label and the meter.
    auto const& totals = m_layout.totals();
    m_statusTotals->setText(qs(totals.statusText));
    m_meter->setSeconds(totals.seconds);
    refreshTitle();
    refreshCommands();
}

QString MainWindow::statusDeviceText() const
{
    return m_statusDevice->text();
}

QString MainWindow::statusTotalsText() const
{
    return m_statusTotals->text();
}

// ---- start ----

void MainWindow::start(QStringList const& paths)
{
    // The events object and the worker are only made here, not in the constructor;
    // takeReadyEntries and waitForAdds check m_addEvents because of this.
    m_addEvents = std::make_unique<AddEvents>(this);
    m_addWorker = std::make_unique<core::AddWorker>(m_queue, m_probe, *m_addEvents, m_logSink);
    m_addWorker->start();
    // Detection runs only when the options ask for it; otherwise m_recorder stays false and burn
    // and tray commands stay unavailable.
    if (m_options.detectDevices)
        detectDevices();
    if (!paths.isEmpty())
        addPaths(paths);
}

void MainWindow::detectDevices()
{
    // The old transport goes first, so that its device nodes are closed before they are opened
    // again; nothing else uses it meanwhile (the window is idle when the settings change).
    m_detector.join();
    // The old results are dropped and the recorder flag cleared before the new thread starts, so
    // burn and tray commands are disabled while detection runs.
    m_detection.reset();
    m_emulated.reset();
    m_recorder = false;
    m_detectionDone = false;
    refreshCommands();
    // The thread works on a copy of the settings, taken now on the GUI thread. The lambda is
    // mutable, so that copy may be changed by the calls made with it. Its recorder value is
    // written back to the real settings on the GUI thread, in the posted call.
    core::Settings settings = m_startup.settings;
    std::filesystem::path deviceFile = m_startup.paths.deviceFile();
    m_detector.start([this, settings, deviceFile](core::Event const&) mutable {
        scsi::DeviceEnvironment environment = emulator::machineDevices(settings);
        auto detection = std::make_shared<scsi::DeviceDetection>(scsi::detectDevices(settings, environment, deviceFile));
        // Null when the environment has no emulated drive or when that drive is not an
        // EmulatedDrive.
        auto emulated = std::dynamic_pointer_cast<emulator::EmulatedDrive>(environment.emulated);
        int const recorder = settings.recorder;
        // The results cross to the GUI thread in shared pointers, and every window member is
        // changed only inside this queued call.
        QMetaObject::invokeMethod(this, [this, detection, emulated, recorder] {
            m_startup.settings.recorder = recorder;
            onDevicesDetected(detection, emulated);
        }, Qt::QueuedConnection);
    });
}

// The device lists are filled only when a transport exists; otherwise the sheet gets empty lists.
void MainWindow::openOptions()
{
    QStringList recorders;
    QStringList readers;
    if (m_detection && m_detection->transport) {
        for (auto const& device : m_detection->transport->catalog().writers())
            recorders << qs(scsi::displayName(device));
        for (auto const& device : m_detection->transport->catalog().allDevices())
            readers << qs(scsi::displayName(device));
    }
    OptionsSheet sheet(m_startup.settings, recorders, readers, this);
    // The optionsOpened hook, when set, sees the sheet before it runs modally.
    if (optionsOpened)
        optionsOpened(sheet);
    if (sheet.exec() != QDialog::Accepted)
        return;
    core::Settings& settings = m_startup.settings;
    // A failed save is reported, but the new colours and list files are still applied for this
    // session.
    if (auto saved = core::SettingsStore(m_startup.paths).save(settings); !saved.ok())
        m_messages->inform(qs(saved.error().text), UserMessages::Icon::Error);
    m_model->setColours(settings.backgroundColor, settings.textColor);
    m_search->setListFiles(settings.listFile);
    // Devices are detected again only when the sheet reports a device change and detection is
    // enabled at all.
    if (sheet.devicesChanged() && m_options.detectDevices)
        detectDevices();
}

// Runs on the GUI thread, posted by the detector thread. Detection messages go to the log, and
// devicesReady is emitted after the state and command states are updated.
void MainWindow::onDevicesDetected(std::shared_ptr<scsi::DeviceDetection> detection, std::shared_ptr<emulator::EmulatedDrive> emulated)
{
    m_detection = std::move(detection);
    m_emulated = std::move(emulated);
    m_detectionDone = true;
    m_recorder = m_detection->succeeded();
    for (auto const& message : m_detection->messages)
        m_logSink.log(message);
    m_deviceText = qs(m_detection->statusDevice);
    m_statusDevice->setText(m_deviceText);
    // The saved placement belongs to a working set-up: it is applied once a recorder was found.
    if (m_recorder)
        applySavedPlacement();
    refreshCommands();
    emit devicesReady();
}

// Maximized wins over the saved rectangle. A width of 0 or less counts as no saved placement, and
// the window keeps its current size. Otherwise placeOnScreen fits the saved rectangle into the
// available screen areas before it is applied.
void MainWindow::applySavedPlacement()
{
    core::Settings const& s = m_startup.settings;
    if (s.windowMaximized) {
        showMaximized();
        return;
    }
    if (s.windowWidth <= 0)
        return;
    QRect wanted(s.windowX, s.windowY, s.windowWidth, s.windowHeight);
    QRect placed = placeOnScreen(wanted, availableScreenAreas());
    move(placed.topLeft());
    resize(placed.size());
}

// New paths are added under the lock. If the expander is already running, it takes them on its
// next round; otherwise a new expander run starts.
void MainWindow::addPaths(QStringList const& paths)
{
    std::lock_guard lock(m_expandMutex);
    for (QString const& path : paths)
        m_toExpand.emplace_back(path.toStdString());
    if (m_expanding)
        return;
    m_expanding = true;
    // The lock is still held here, so the thread's first grab of m_toExpand waits until this call
    // returns.
    m_expander.start([this](core::Event const& stop) {
        for (;;) {
            std::vector<std::filesystem::path> batch;
            {
                std::lock_guard guard(m_expandMutex);
                batch = std::exchange(m_toExpand, {});
                // m_expanding is cleared under the same lock that addPaths uses. A concurrent
                // addPaths either lands before the grab and gets expanded, or sees the flag
                // cleared and starts a new run.
                if (batch.empty() || stop.isSet()) {
                    m_expanding = false;
                    return;
                }
            }
            // The stop event is passed in so that a long directory walk can end early.
            auto expanded = core::expandPaths(batch, &stop);
            for (auto const& failure : expanded.failures)
                m_logSink.log(failure);
            std::vector<core::AddRequest> requests;
            requests.reserve(expanded.files.size());
            for (auto& file : expanded.files)
                requests.push_back({ std::move(file), {}, {}, true });
            // The requests go to the add worker; the window sees the results only through
            // AddEvents.
            m_queue.push(std::move(requests));
            // The log opens only when nothing in the batch could be added. Example: 3 paths that
            // all fail open the log; if 1 of 3 fails, the other files are queued and the failure
            // is only logged.
            if (!expanded.failures.empty() && expanded.files.empty())
                QMetaObject::invokeMethod(this, [this] { showLog(); }, Qt::QueuedConnection);
        }
    });
}

// A queued call can run before start() has made m_addEvents, so it is checked first.
void MainWindow::takeReadyEntries()
{
    if (m_addEvents)
        appendEntries(m_addEvents->take());
}

void MainWindow::appendEntries(std::vector<core::LayoutEntry> entries)
{
    // Each checked row selects itself as it comes; the list follows only the last selection,
    // so a batch costs the list one layout of its rows, not one per row.
    m_appending = true;
    // List painting is off for the whole batch and back on once afterwards.
    m_list->setUpdatesEnabled(false);
    for (auto& entry : entries)
        m_layout.append(std::move(entry));
    m_appending = false;
    m_list->setUpdatesEnabled(true);
    // The list is synced to the layout's final selection, with -1 when there is none.
    auto selected = m_layout.selected();
    int const row = selected ? int(*selected) : -1;
    if (m_list->firstSelectedRow() != row)
        m_list->selectOnly(row);
    refreshCommands();
}

// Blocks while still pumping events, because entries arrive as queued calls to this thread. It
// waits in three steps: until the expander has finished, until the queue has drained, and until
// every posted entry has been taken.
void MainWindow::waitForAdds()
{
    for (;;) {
        {
            std::lock_guard lock(m_expandMutex);
            if (!m_expanding)
                break;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    m_queue.waitUntilDrained();
    QApplication::processEvents();
    while (m_addEvents && !m_addEvents->empty())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// ---- commands ----

void MainWindow::runCommand(CommandId command)
{
    // Rechecked here because shortcuts and the popup can fire for a command whose item looks
    // enabled from an older refresh.
    if (!commandEnabled(command))
        return;
    switch (command) {
    case CommandId::FileNew:
        // Each document command may change the file name or the modified flag, so the title is
        // refreshed afterwards.
        m_document.newLayout();
        refreshTitle();
        break;
    case CommandId::FileOpen:
        m_document.open();
        refreshTitle();
        break;
    case CommandId::FileSave:
        m_document.save();
        refreshTitle();
        break;
    case CommandId::FileSaveAs:
        m_document.saveAs();
        refreshTitle();
        break;
    case CommandId::FileCdTextInfo: {
        CdTextDialog dialog(m_startup.settings, this);
        dialog.exec();
        break;
    }
    case CommandId::PrefOptions:
        openOptions();
        break;
    // These commands answer with the command-not-available message, built by notBuiltYet.
    case CommandId::FilePrintCover:
    case CommandId::EditImport:
    case CommandId::EditProperty:
    case CommandId::HelpNewVersion:
        notBuiltYet(command);
        break;
    case CommandId::FileLog:
        showLog();
        break;
    case CommandId::FileExit:
        close();
        break;
    case CommandId::EditAddFiles:
        addFiles();
        break;
    case CommandId::EditDelete:
        deleteSelected();
        break;
    case CommandId::EditDeleteAll:
        m_layout.removeAll();
        break;
    case CommandId::EditMoveUp:
        moveSelected(true);
        break;
    case CommandId::EditMoveDown:
        moveSelected(false);
        break;
    // Selecting all can take a while, so a wait cursor covers it; a failing status is shown as an
    // error afterwards.
    case CommandId::EditSelectAll: {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto status = m_layout.selectAll();
        QApplication::restoreOverrideCursor();
        if (!status.ok())
            m_messages->inform(qs(status.error().text), UserMessages::Icon::Error);
        break;
    }
    case CommandId::EditSelectNone:
        m_layout.selectNone();
        break;
    case CommandId::EditClearSearch:
        // The search is stopped first, so no new hits are appended after the clear.
        m_search->stopAll();
        clearSearchResults();
        break;
    case CommandId::EditCopyToc:
        copyToc();
        break;
    case CommandId::ActionBurn:
        burn();
        break;
    case CommandId::ActionPlay:
        play();
        break;
    case CommandId::ActionEject:
    case CommandId::ActionCloseTray:
        trayCommand(command);
        break;
    case CommandId::ActionVolume:
        openVolumeControl();
        break;
    case CommandId::PrefEnglish:
        chooseLanguage(core::kEnglishLanguageCommand);
        break;
    case CommandId::PrefSearchPanel:
        toggleSearchPanel();
        break;
    case CommandId::PrefNoSkins:
        // Triggering a checkable action flips its check mark; checking it again keeps No Skins
        // always checked.
        m_actions.at(command)->setChecked(true);
        break;
    case CommandId::HelpContent:
        openHelp();
        break;
    case CommandId::HelpHomePage:
        QDesktopServices::openUrl(QUrl(QString::fromUtf8(kHomePage)));
        break;
    case CommandId::AppAbout: {
        AboutDialog about(this);
        about.exec();
        break;
    }
    }
}

// Builds the name from the current translated text. Example: "Print Cover..." loses its trailing
// dots and becomes "Print Cover"; "&Options..." becomes "Options".
void MainWindow::notBuiltYet(CommandId command)
{
    // The command's name as its menu item shows it, without the mnemonic and the dots.
    QString name = m_actions.at(command)->text();
    name.remove('&');
    name = name.section('\t', 0, 0).trimmed();
    if (name.endsWith(QStringLiteral("...")))
        name.chop(3);
    m_messages->inform(uiFormat(StringId::CommandNotAvailable, name.toUtf8().constData()), UserMessages::Icon::Information);
}

void MainWindow::clearSearchResults()
{
    // Pending add requests are dropped first, so queued files do not arrive after their search
    // results are gone.
    m_queue.clear();
    m_list->setUpdatesEnabled(false);
    m_layout.clearSearchResults();
    m_list->setUpdatesEnabled(true);
}

// A chooseAddFiles hook, when set, replaces the file dialog. The dialog opens at the last source
// folder, with three filters built from the string table.
void MainWindow::addFiles()
{
    core::Settings& settings = m_startup.settings;
    QStringList files;
    if (chooseAddFiles) {
        files = chooseAddFiles();
    } else {
        QString filter = qtFilter(uiString(StringId::SoundFilesFilter)) + QStringLiteral(";;") + qtFilter(uiString(StringId::Mp3FilesFilter))
            + QStringLiteral(";;") + qtFilter(uiString(StringId::WaveFilesFilter));
        files = QFileDialog::getOpenFileNames(this, QString(), qs(settings.sourcePath), filter);
    }
    if (files.isEmpty())
        return;
    // The folder of the last chosen file becomes the next start folder. Example: picking
    // /music/a.mp3 and /music/b.mp3 stores /music.
    settings.sourcePath = std::filesystem::path(files.last().toStdString()).parent_path().string();
    std::vector<core::AddRequest> requests;
    for (QString const& file : files)
        requests.push_back({ std::filesystem::path(file.toStdString()), {}, {}, true });
    m_queue.push(std::move(requests));
}

// Rows come from the list, which may hold several. When the list has none, the layout's own
// selection is used, and an empty list of rows is passed on unchanged.
void MainWindow::deleteSelected()
{
    // Every selected row goes; the row that follows the first of them is selected afterwards.
    std::vector<std::size_t> rows;
    for (QModelIndex const& index : m_list->selectionModel()->selectedRows())
        rows.push_back(std::size_t(index.row()));
    if (rows.empty() && m_layout.selected())
        rows.push_back(*m_layout.selected());
    m_layout.removeRows(std::move(rows));
}

// Only the layout's selected row moves. When it moved, the list selection follows it: row 3 moved
// up selects row 2. When the layout reports no move, the selection stays.
void MainWindow::moveSelected(bool up)
{
    auto selected = m_layout.selected();
    if (!selected)
        return;
    bool const moved = up ? m_layout.moveUp(*selected) : m_layout.moveDown(*selected);
    if (moved)
        m_list->selectOnly(int(up ? *selected - 1 : *selected + 1));
}

void MainWindow::copyToc()
{
    QApplication::clipboard()->setText(qs(m_layout.tocText()));
    m_messages->inform(uiString(StringId::TocCopiedToClipboard), UserMessages::Icon::Information);
}

// Does nothing without a selection; otherwise it shows the command-not-available message for Play.
void MainWindow::play()
{
    if (!m_layout.selected())
        return;
    notBuiltYet(CommandId::ActionPlay);
}

// Needs a found recorder with a transport. Every checked row becomes one burn track, and rows[i]
// records which layout row tracks[i] came from.
void MainWindow::burn()
{
    if (!m_recorder || !m_detection || !m_detection->transport) {
        m_messages->inform(uiString(StringId::CommandNeedsCdWriter), UserMessages::Icon::Error);
        return;
    }
    std::vector<std::size_t> rows;
    BurnRequest request;
    for (std::size_t i = 0; i < m_layout.size(); ++i) {
        if (m_layout.row(i).checked) {
            rows.push_back(i);
            request.tracks.push_back(burn::BurnTrack::fromEntry(m_layout.row(i).entry));
        }
    }
    if (rows.empty()) {
        m_messages->inform(uiString(StringId::SelectTracksToBurn), UserMessages::Icon::Information);
        return;
    }
    request.transport = m_detection->transport.get();
    request.recorder = *m_detection->recorder;
    request.recorderName = m_deviceText;
    scsi::DeviceRecord const* device = request.transport->selectedDevice();
    // The emulated drive is handed over only when the transport's selected device is the emulated
    // one.
    if (m_emulated && device && device->kind == scsi::DeviceKind::Emulated)
        request.emulated = m_emulated;

    BurnDialog dialog(std::move(request), m_startup.settings, *m_messages, m_logSink, m_runtime.deviceIdle, this);
    // Set only for the duration of exec, so exitWhileBusy can cancel a running burn.
    m_burnDialog = &dialog;
    if (burnDialogOpened)
        burnDialogOpened(dialog);
    dialog.exec();
    m_burnDialog = nullptr;
    // The normalization results stay with the layout, so the next burn need not scan again.
    auto const& tracks = dialog.tracks();
    // Bounded by both lists and by the layout's current size, since the layout may have changed
    // while the dialog ran.
    for (std::size_t i = 0; i < rows.size() && i < tracks.size() && rows[i] < m_layout.size(); ++i) {
        if (tracks[i].scanned)
            tracks[i].recordInto(m_layout.entryForBurnResults(rows[i]));
    }
}

// deviceIdle serves as the recorder's busy flag. It is cleared here and set again by the thread
// once the tray move ends, whether the move worked or not.
void MainWindow::trayCommand(CommandId command)
{
    if (!m_recorder || !m_detection || !m_detection->transport) {
        m_messages->inform(uiString(StringId::RecorderDriverInitFailed), UserMessages::Icon::Error);
        return;
    }
    if (!m_runtime.deviceIdle.isSet())
        return; // the recorder is busy with a burn or an earlier tray command
    m_runtime.deviceIdle.reset();
    burn::Tray const tray = command == CommandId::ActionEject ? burn::Tray::Eject : burn::Tray::Load;
    scsi::RecorderChoice choice = *m_detection->recorder;
    scsi::Transport* transport = m_detection->transport.get();
    // Any earlier tray thread has already set the idle flag, so joining it here does not block for
    // long before the new start.
    m_tray.join();
    m_tray.start([this, tray, choice, transport](core::Event const&) {
        auto driver = burn::createRecorderDriver(choice, transport);
        // A driver that cannot be made becomes a device error carrying the creation-failed text.
        Status moved = driver ? driver->moveTray(tray) : Status(Error { ErrorKind::Device, core::langString(StringId::RecorderDriverCreationFailed), -1 });
        m_runtime.deviceIdle.set();
        if (!moved.ok()) {
            QString text = qs(moved.error().text);
            // Errors are shown on the GUI thread through a queued call, since this code runs on
            // the tray thread.
            QMetaObject::invokeMethod(this, [this, text] { m_messages->inform(text, UserMessages::Icon::Error); }, Qt::QueuedConnection);
        }
    });
}

// Tries each mixer in order; the first one QProcess::startDetached manages to start wins. When
// none starts, the user gets the cannot-open message.
void MainWindow::openVolumeControl()
{
    // The desktop's own mixer: whichever of the common ones is installed.
    static char const* const programs[][2] = {
        { "pavucontrol", nullptr },
        { "pavucontrol-qt", nullptr },
        { "gnome-control-center", "sound" },
        { "kmix", nullptr },
        { "xfce4-mixer", nullptr },
    };
    for (auto const& program : programs) {
        QStringList arguments;
        if (program[1])
            arguments << QString::fromUtf8(program[1]);
        if (QProcess::startDetached(QString::fromUtf8(program[0]), arguments))
            return;
    }
    m_messages->inform(uiString(StringId::CannotOpenVolumeControl), UserMessages::Icon::Information);
}

void MainWindow::openHelp()
{
    // A help file named in the settings overrides the one picked from the application folder and
    // the language.
    std::filesystem::path help = m_startup.settings.helpFile.empty()
        ? core::helpFileFor(m_startup.paths.appDir, m_startup.settings.language)
        : std::filesystem::path(m_startup.settings.helpFile);
    std::error_code error;
    // The error_code overload keeps a bad path from throwing. A missing file and a failed open
    // both give the same message.
    if (!std::filesystem::is_regular_file(help, error) || !QDesktopServices::openUrl(QUrl::fromLocalFile(qs(help.string())))) {
        m_messages->inform(uiFormat(StringId::CannotOpenFile, help.c_str()), UserMessages::Icon::Error);
    }
}

void MainWindow::showLog()
{
    m_log->show();
    // raise brings an already open log window to the front.
    m_log->raise();
}

void MainWindow::toggleSearchPanel()
{
    bool const shown = !m_area->searchPanelShown();
    // The choice is written to the settings immediately, not only at shut-down.
    m_startup.settings.showSearchPanel = shown;
    m_area->setSearchPanelShown(shown);
    refreshCommands();
}

void MainWindow::chooseLanguage(int command)
{
    // When core::chooseLanguage reports no change, the texts are left as they are.
    if (!core::chooseLanguage(m_startup, command))
        return;
    retranslate();
}

// ---- shut-down ----

void MainWindow::closeEvent(QCloseEvent* event)
{
    core::SettingsStore store(m_startup.paths);
    // core::shutDown decides whether the window closes; the window is passed in two roles, and the
    // settings are saved through the store.
    auto outcome = core::shutDown(core::CloseRequest::Exit, m_runtime, *this, *this, store, m_startup.settings);
    if (!outcome.close) {
        // Ignoring the event keeps the window open, for example after the user cancels the save
        // question.
        event->ignore();
        return;
    }
    // A failed settings save at exit is only logged, not shown in a message box.
    if (!outcome.settingsSaved.ok())
        m_logSink.log(outcome.settingsSaved.error().text);
    m_search->stopAll();
    m_log->hide();
    event->accept();
}

bool MainWindow::layoutModified() const
{
    return m_layout.modified();
}

// The title is refreshed whether or not the save worked, and the result is passed back to the
// caller.
bool MainWindow::saveLayout()
{
    bool saved = m_document.save();
    refreshTitle();
    return saved;
}

void MainWindow::captureWindowState(core::Settings& settings)
{
    settings.windowMaximized = isMaximized();
    // pos() gives the frame's position and size() the client size. applySavedPlacement restores
    // them with move and resize, which use the same pairing. A maximized window stores geometry()
    // instead.
    QRect const placed = isMaximized() ? geometry() : QRect(pos(), size());
    settings.windowX = placed.x();
    settings.windowY = placed.y();
    settings.windowWidth = placed.width();
    settings.windowHeight = placed.height();
    QHeaderView* header = m_list->header();
    // Sections 1 to 5 mirror the order restoreColumns applies them in; section 0 has a fixed width
    // and is not saved.
    settings.titleWidth = header->sectionSize(1);
    settings.artistWidth = header->sectionSize(2);
    settings.albumWidth = header->sectionSize(3);
    settings.lengthWidth = header->sectionSize(4);
    settings.locationWidth = header->sectionSize(5);
    settings.splitX = m_area->splitX();
    settings.showSearchPanel = m_area->searchPanelShown();
}

bool MainWindow::exitWhileBusy()
{
    // A No answer keeps the program running.
    if (!m_messages->askYesNo(uiString(StringId::ExitWhileBusyQuestion)))
        return false;
    // Leaving while a burn runs cancels it; shut-down then waits for the recorder to be free.
    if (m_burnDialog)
        m_burnDialog->cancelBurn();
    return true;
}

core::SaveAnswer MainWindow::saveModifiedLayout()
{
    return askSaveModified();
}

// Any answer other than Yes or No, such as closing the box, counts as Cancel.
core::SaveAnswer MainWindow::askSaveModified()
{
    switch (m_messages->askYesNoCancel(uiString(StringId::SaveModifiedLayoutQuestion))) {
    case UserMessages::Answer::Yes:
        return core::SaveAnswer::Yes;
    case UserMessages::Answer::No:
        return core::SaveAnswer::No;
    default:
        return core::SaveAnswer::Cancel;
    }
}

std::optional<std::filesystem::path> MainWindow::chooseFileToOpen()
{
    // A chooseOpenFile hook, when set, replaces the dialog. An empty dialog result means the user
    // cancelled, which gives nullopt.
    if (chooseOpenFile)
        return chooseOpenFile();
    QString file = QFileDialog::getOpenFileName(this, QString(), qs(m_startup.settings.sourcePath), playlistFilter());
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> MainWindow::chooseFileToSave()
{
    if (chooseSaveFile)
        return chooseSaveFile();
    // Opens at the last source folder. The m3u suffix is added when the user types a name without
    // one.
    QFileDialog dialog(this, QString(), qs(m_startup.settings.sourcePath), playlistFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("m3u"));
    // Both a rejected dialog and an empty selection count as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
}

void MainWindow::showError(std::string const& text)
{
    // Shows the text as an error box through the window's message sink.
    m_messages->inform(qs(text), UserMessages::Icon::Error);
}

}
