/*
 * Checks the main window from outside, much as a user would use it. Most tests build a
 * WindowFixture, add wav files through it, then act through runCommand, synthetic key, mouse and
 * drag events, or test hooks such as chooseSaveFile and optionsOpened. They then read back titles,
 * status texts, action states, saved files and messages. Adding files finishes asynchronously, so
 * tests call waitForAdds or processEventsUntil before checking. One test uses Qt's model tester on
 * TrackListModel over a bare LayoutModel.
 */
#include "WindowFixture.h"

#include "core/playlist/PlaylistWriter.h"
#include "ui/support/UiWait.h"
#include "ui/support/UrlCatcher.h"
#include "ui/layout/CapacityMeter.h"
#include "ui/layout/TrackListModel.h"
#include "ui/layout/TrackListView.h"
#include "ui/log/LogWindow.h"
#include "ui/options/OptionsSheet.h"
#include "ui/search/SearchPanel.h"
#include "ui/window/MainArea.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QTimer>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;
using ui::CommandId;

namespace {

// The enabled commands among those with a rule, as a compact text: "Play Delete ...".
QString enabledRuled(ui::MainWindow const& window)
{
    // The order of this table fixes the order of names in the result text.
    static std::pair<CommandId, char const*> const ruled[] = {
        { CommandId::ActionPlay, "Play" }, { CommandId::EditProperty, "Property" },
        { CommandId::EditDelete, "Delete" }, { CommandId::EditMoveUp, "Up" },
        { CommandId::EditMoveDown, "Down" }, { CommandId::FileSave, "Save" },
        { CommandId::EditCopyToc, "Toc" }, { CommandId::EditDeleteAll, "DeleteAll" },
        { CommandId::ActionEject, "Eject" }, { CommandId::ActionBurn, "Burn" },
    };
    QStringList names;
    for (auto const& [command, name] : ruled) {
        if (window.action(command)->isEnabled())
            names << QString::fromUtf8(name);
    }
    // Joined with single spaces; when no action is enabled the result is the empty string.
    return names.join(' ');
}

}

TEST(MainWindow, EnableRulesFollowEveryStepOfEditing)
{
    WindowFixture f;
    auto& window = *f.window;
    // With no file, the title shows the "New CD Layout" name.
    EXPECT_EQ(window.windowTitle(), "Zudevadud - [New CD Layout]");
    EXPECT_EQ(enabledRuled(window), "");

    f.add({ f.wav("a.wav", 2), f.wav("b.wav", 3), f.wav("c.wav", 4) });
    ASSERT_EQ(f.titles(), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(window.statusTotalsText(), "Total Tracks:3  Total Length: 00:12");
    // The capacity meter is expected to show the same total, in seconds, as the status bar.
    EXPECT_EQ(window.meter()->seconds(), 12u);
    // The last row added is selected; no recorder: neither Burn nor Eject.
    EXPECT_EQ(enabledRuled(window), "Play Property Delete Up Save Toc DeleteAll");

    // Selecting the first row disables Up, the last row disables Down, a middle row enables both,
    // and selecting nothing (-1) disables every row command.
    window.trackList()->selectOnly(0);
    EXPECT_EQ(enabledRuled(window), "Play Property Delete Down Save Toc DeleteAll");
    window.trackList()->selectOnly(1);
    EXPECT_EQ(enabledRuled(window), "Play Property Delete Up Down Save Toc DeleteAll");
    window.trackList()->selectOnly(-1);
    EXPECT_EQ(enabledRuled(window), "Save Toc DeleteAll");

    // Commands that are disabled do nothing, even when run directly.
    window.runCommand(CommandId::EditDelete);
    EXPECT_EQ(window.layout().size(), 3u);
    window.runCommand(CommandId::ActionBurn);
    EXPECT_TRUE(f.messages.shown.isEmpty());

    window.runCommand(CommandId::EditDeleteAll);
    EXPECT_EQ(window.layout().size(), 0u);
    // On the emptied layout, Save is the only ruled command still enabled.
    EXPECT_EQ(enabledRuled(window), "Save");
    EXPECT_EQ(window.statusTotalsText(), "Total Tracks:0  Total Length: 00:00");
}

TEST(MainWindow, KeysMoveAndDeleteRowsAsTheUserExpects)
{
    WindowFixture f;
    auto& window = *f.window;
    f.add({ f.wav("a.wav", 1), f.wav("b.wav", 1), f.wav("c.wav", 1), f.wav("d.wav", 1) });
    auto* list = window.trackList();
    list->setFocus();
    list->selectOnly(0);

    // Ctrl+Down moves the selected row and the selection moves with it, so a second press moves
    // the same track again.
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier); // Move Down
    EXPECT_EQ(f.titles(), QStringList({ "b", "a", "c", "d" }));
    EXPECT_EQ(list->firstSelectedRow(), 1);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f.titles(), QStringList({ "b", "c", "a", "d" }));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier); // Move Up
    EXPECT_EQ(f.titles(), QStringList({ "b", "a", "c", "d" }));
    // Number column values are padded: row 1 shows " 2".
    EXPECT_EQ(QString::fromStdString(window.layout().row(1).column(core::LayoutColumn::Number)), " 2");

    QTest::keyClick(list, Qt::Key_Delete); // deletes "a", selects the row that follows
    EXPECT_EQ(f.titles(), QStringList({ "b", "c", "d" }));
    EXPECT_EQ(list->firstSelectedRow(), 1);

    // Several selected rows go together; the row after them is selected.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(f.titles(), QStringList({ "d" }));
    EXPECT_EQ(list->firstSelectedRow(), 0);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(window.layout().size(), 0u);
    EXPECT_EQ(list->firstSelectedRow(), -1);
}

TEST(MainWindow, FilesAndFoldersDroppedOnTheListJoinTheLayout)
{
    WindowFixture f;
    auto& window = *f.window;
    // f.wav writes under the fixture's music folder, as the URL built below shows.
    f.wav("album/01.wav", 1);
    f.wav("album/02.wav", 1);
    QString single = f.wav("single.wav", 2);
    QMimeData data;
    // A folder and a single file are dropped together. The folder becomes its files in name order,
    // followed by the file.
    data.setUrls({ QUrl::fromLocalFile(QString::fromStdString((f.dir / "music" / "album").string())), QUrl::fromLocalFile(single) });
    QWidget* viewport = window.trackList()->viewport();
    QPoint const at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // Dropped paths are added asynchronously, so the test waits before reading titles.
    window.waitForAdds();
    EXPECT_EQ(f.titles(), QStringList({ "01", "02", "single" }));
}

TEST(MainWindow, DraggingARowSwapsItWithTheRowsItPasses)
{
    WindowFixture f;
    auto& window = *f.window;
    f.add({ f.wav("a.wav", 1), f.wav("b.wav", 1), f.wav("c.wav", 1) });
    auto* list = window.trackList();
    list->selectOnly(0);
    // Column 1 is the title column, as the header check in the language test shows.
    QRect first = list->visualRect(list->model()->index(0, 1));
    QRect third = list->visualRect(list->model()->index(2, 1));
    QWidget* viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, first.center());
    // The move goes in 3-pixel steps, so every row between the start and the end is passed. Each
    // row passed swaps with the dragged row, leaving "a" last and still selected.
    for (int y = first.center().y(); y <= third.center().y(); y += 3) {
        QMouseEvent move(QEvent::MouseMove, QPointF(first.center().x(), y), viewport->mapToGlobal(QPointF(first.center().x(), y)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, third.center());
    EXPECT_EQ(f.titles(), QStringList({ "b", "c", "a" }));
    EXPECT_EQ(list->firstSelectedRow(), 2);
    EXPECT_TRUE(window.layout().modified());
}

TEST(MainWindow, SavesAndOpensM3uAndPlsLayouts)
{
    WindowFixture f;
    auto& window = *f.window;
    f.add({ f.wav("one.wav", 1), f.wav("two.wav", 2) });
    // The same round trip runs once for each format. The saved text must equal the core writer's
    // output for the checked entries.
    for (char const* name : { "layout.m3u", "layout.pls" }) {
        SCOPED_TRACE(name);
        auto file = f.dir / name;
        // Replaces the file dialog so the command saves to a fixed path.
        window.chooseSaveFile = [file] { return std::optional(file); };
        window.runCommand(CommandId::FileSaveAs);
        std::string expected = file.extension() == ".m3u" ? core::m3uText(window.layout().checkedEntries()) : core::plsText(window.layout().checkedEntries());
        EXPECT_EQ(readFile(file), expected);
        // The title takes the file's stem, and Save turns off because nothing has changed since
        // saving.
        EXPECT_EQ(window.windowTitle(), "Zudevadud - [layout]");
        EXPECT_FALSE(window.action(CommandId::FileSave)->isEnabled());

        window.runCommand(CommandId::FileNew);
        EXPECT_EQ(window.layout().size(), 0u);
        EXPECT_EQ(window.windowTitle(), "Zudevadud - [New CD Layout]");

        window.chooseOpenFile = [file] { return std::optional(file); };
        window.runCommand(CommandId::FileOpen);
        window.waitForAdds();
        EXPECT_EQ(f.titles(), QStringList({ "one", "two" }));
        EXPECT_EQ(window.windowTitle(), "Zudevadud - [layout]");
    }
    // A modified layout asks before New; Cancel keeps it.
    window.runCommand(CommandId::EditDeleteAll);
    f.messages.answers = { ui::UserMessages::Answer::Cancel };
    f.add({ f.wav("three.wav", 1) });
    window.runCommand(CommandId::FileNew);
    EXPECT_EQ(f.messages.shown.last(), "The CD layout is modified. Do you want to save it?");
    EXPECT_EQ(f.titles(), QStringList({ "three" }));
}

TEST(MainWindow, ChoosingALanguageChangesTextsAtOnceAndKeepsTheLayout)
{
    // Languages are found at start-up: the folder gets its German file first.
    TempDir appDir;
    // Language files are read from the Language folder of the directory handed to startUp, so they
    // must exist before startUp runs.
    appDir.write("Language/lang_deu.ini",
        "[General]\nLanguage=Deutsch\n[MAIN_WINDOW]\n189=Titel\n196=Hinzu\n[MAIN_MENU]\nitem_01=&Datei\n32809=&Neues Layout\n[STRINGS]\n"
        "175=Titel:%d  Dauer: %02d:%02d\n181=Neues Layout\n");
    // A broken format (its placeholders differ from the English text's) is not trusted.
    appDir.write("Language/lang_fra.ini", "[General]\nLanguage=Francais\n[STRINGS]\n175=%s pistes\n");
    core::Startup startup = core::startUp(core::AppPaths::forDirectory(appDir.path()));
    // Both files are listed as languages even though the French one has a broken string.
    ASSERT_EQ(startup.languages.size(), 2u);
    RecordingMessages messages;
    ui::MainWindow window(startup, { false, &messages });
    window.show();
    window.start();
    window.addPaths({ QString::fromStdString(appDir.write("a.wav", wavBytes(44100, 2, rampSamples(44100, 2))).string()) });
    window.waitForAdds();
    ASSERT_EQ(window.layout().size(), 1u);

    auto* header = window.trackList()->model();
    EXPECT_EQ(header->headerData(1, Qt::Horizontal).toString(), "Title");
    // The test expects the first language command to pick the German file and the next one the
    // French file.
    window.chooseLanguage(core::kFirstLanguageCommand);
    EXPECT_EQ(header->headerData(1, Qt::Horizontal).toString(), "Titel");
    EXPECT_EQ(window.action(CommandId::EditAddFiles)->iconText(), "Hinzu");
    EXPECT_EQ(window.action(CommandId::FileNew)->text(), "&Neues Layout");
    EXPECT_EQ(window.menuBar()->actions().at(0)->text(), "&Datei");
    EXPECT_EQ(window.windowTitle(), "Zudevadud - [Neues Layout]");
    // The German format "Titel:%d  Dauer: %02d:%02d" filled with 1 track and 0 min 2 s gives
    // "Titel:1  Dauer: 00:02".
    EXPECT_EQ(window.statusTotalsText(), "Titel:1  Dauer: 00:02");
    EXPECT_EQ(window.layout().size(), 1u);
    // The chosen language is stored in the settings as the path of its file.
    EXPECT_EQ(startup.settings.language, (appDir / "Language" / "lang_deu.ini").string());

    // French is active, but its string 175 fails the placeholder check, so the English totals text
    // is shown.
    window.chooseLanguage(core::kFirstLanguageCommand + 1);
    EXPECT_EQ(window.statusTotalsText(), "Total Tracks:1  Total Length: 00:02");

    window.chooseLanguage(core::kEnglishLanguageCommand);
    EXPECT_EQ(header->headerData(1, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(window.action(CommandId::EditAddFiles)->iconText(), "Add");
    EXPECT_EQ(window.menuBar()->actions().at(0)->text(), "&File");
    // The active language is shared by every test in the process, so it is set back to a default
    // Language object for the tests that follow.
    core::setActiveLanguage(std::make_shared<core::Language>());
}

TEST(MainWindow, FilesNamedAtStartJoinTheLayout)
{
    TempDir appDir;
    auto a = appDir.write("music/a.wav", wavBytes(44100, 2, rampSamples(44100, 2)));
    auto playlist = appDir.write("list.m3u", "music/a.wav\n");
    core::Startup startup = core::startUp(core::AppPaths::forDirectory(appDir.path()));
    RecordingMessages messages;
    ui::MainWindow window(startup, { false, &messages });
    // A folder, a playlist and a single file given at start are each added. The playlist's
    // relative entry resolves to a.wav, so the same file shows up three times.
    window.start({ QString::fromStdString((appDir / "music").string()), QString::fromStdString(playlist.string()), QString::fromStdString(a.string()) });
    window.waitForAdds();
    EXPECT_EQ(window.layout().size(), 3u);
    EXPECT_EQ(window.statusTotalsText(), "Total Tracks:3  Total Length: 00:06");
}

// The search panel sits left of a splitter at splitX. The list and the meter start 4 pixels to its
// right, and the list ends 5 pixels short of the right edge.
TEST(MainWindow, SearchPanelAndSplitterFollowTheLayoutRules)
{
    WindowFixture f;
    auto& window = *f.window;
    auto* area = window.mainArea();
    int const split = area->splitX();
    EXPECT_GE(split, 255);
    EXPECT_EQ(window.trackList()->geometry().x(), split + 4);
    EXPECT_EQ(window.meter()->geometry().x(), split + 4);
    EXPECT_EQ(window.trackList()->geometry().right(), area->width() - 5);

    // Dragging the splitter further left than 255 leaves it at 255; further right moves it.
    auto drag = [area](int from, int to) {
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(from, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(to, 100), area->mapToGlobal(QPointF(to, 100)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(to, 100));
    };
    drag(split, 400);
    EXPECT_EQ(area->splitX(), 400);
    EXPECT_EQ(window.trackList()->geometry().x(), 404);
    drag(400, 100);
    // Dragging to 100 stops at the 255 minimum, and the settings keep that value.
    EXPECT_EQ(area->splitX(), 255);
    EXPECT_EQ(window.meter()->geometry().x(), 259);
    EXPECT_EQ(f.startup.settings.splitX, 255);

    // Hiding the panel moves the list and the meter to x = 4 and clears both the action's check
    // mark and the saved setting.
    window.runCommand(CommandId::PrefSearchPanel);
    EXPECT_FALSE(window.searchPanel()->isVisible());
    EXPECT_EQ(window.trackList()->geometry().x(), 4);
    EXPECT_EQ(window.meter()->geometry().x(), 4);
    EXPECT_FALSE(window.action(CommandId::PrefSearchPanel)->isChecked());
    EXPECT_FALSE(f.startup.settings.showSearchPanel);
    // No splitter while the panel is hidden.
    drag(255, 400);
    EXPECT_EQ(window.trackList()->geometry().x(), 4);

    window.runCommand(CommandId::PrefSearchPanel);
    EXPECT_TRUE(window.searchPanel()->isVisible());
    // Showing the panel again restores the remembered split: 255 + 4 = 259.
    EXPECT_EQ(window.trackList()->geometry().x(), 259);
}

// Search results join the layout unchecked. The 4-byte small.mp3 is passed over, giving 1 + 2
// rows. Unchecked rows are left out of the status totals, so only kept.wav counts.
TEST(MainWindow, AFolderSearchFillsTheListWithUncheckedRows)
{
    WindowFixture f;
    auto& window = *f.window;
    f.add({ f.wav("kept.wav", 1) });
    std::string const big(70000, '\0');
    f.dir.write("found/one.mp3", big);
    f.dir.write("found/sub/two.mp3", big);
    f.dir.write("found/small.mp3", "tiny");
    window.searchPanel()->selectFolder(QString::fromStdString((f.dir / "found").string()));
    window.searchPanel()->searchNow();
    ASSERT_TRUE(processEventsUntil([&] { return !window.searchPanel()->searching(); }));
    ASSERT_EQ(window.layout().size(), 3u);
    EXPECT_TRUE(window.layout().row(0).checked);
    EXPECT_FALSE(window.layout().row(1).checked);
    // A found row shows an estimated length, marked with a leading "~".
    EXPECT_EQ(QString::fromStdString(window.layout().row(1).column(core::LayoutColumn::Length)), "~00:05");
    EXPECT_EQ(window.statusTotalsText(), "Total Tracks:1  Total Length: 00:02");

    // Clear Search removes only the rows the search added.
    window.runCommand(CommandId::EditClearSearch);
    EXPECT_EQ(f.titles(), QStringList({ "kept" }));
}

TEST(MainWindow, BadInputGoesToTheLogAndLosesNothing)
{
    WindowFixture f;
    auto& window = *f.window;
    QString good = f.wav("good.wav", 1);
    // A text file with an mp3 name, and two playlist entries that do not exist, are the failures
    // expected in the log.
    f.dir.write("music/notes.txt.mp3", "just text, no audio at all");
    auto playlist = f.dir.write("list.m3u", "missing-1.mp3\n" + std::string(QString(good).toStdString()) + "\nmissing-2.wav\n");
    // The music folder gives good.wav and the failed notes.txt.mp3. The playlist gives good.wav
    // again and its two missing entries, so "good" appears twice.
    f.add({ QString::fromStdString((f.dir / "music").string()), QString::fromStdString(playlist.string()) });
    // The folder's good file, then the playlist's; every failure is one log line.
    EXPECT_EQ(f.titles(), QStringList({ "good", "good" }));
    // The log window opens asynchronously once failures are reported.
    ASSERT_TRUE(processEventsUntil([&] { return window.logWindow()->isVisible(); }));
    QString log = window.logWindow()->text();
    EXPECT_TRUE(log.contains("notes.txt.mp3")) << log.toStdString();
    EXPECT_TRUE(log.contains("missing-1.mp3")) << log.toStdString();
    EXPECT_TRUE(log.contains("missing-2.wav")) << log.toStdString();
}

TEST(MainWindow, CommandsWithoutTheirWindowSaySo)
{
    WindowFixture f;
    auto& window = *f.window;
    f.add({ f.wav("a.wav", 1) });
    // Play and Import only answer with a message, one each.
    window.runCommand(CommandId::ActionPlay);
    window.runCommand(CommandId::EditImport);
    ASSERT_EQ(f.messages.shown.size(), 2);
    EXPECT_EQ(f.messages.shown[0], "Play is not available in this version yet.");
    EXPECT_EQ(f.messages.shown[1], "Import Audio CD Tracks is not available in this version yet.");

    // Copy TOC puts the layout's TOC text on the system clipboard and confirms with a message.
    window.runCommand(CommandId::EditCopyToc);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), window.layout().tocText());
    EXPECT_EQ(f.messages.shown.last(), "Successfully copy the TOC to clipboard.");
}

TEST(MainWindow, HelpOpensThePageOfTheLanguageOrSaysItIsMissing)
{
    WindowFixture f;
    UrlCatcher catcher;
    // File URLs go to the catcher, so no program is started. The handler is removed before the
    // assertions, so an early return cannot leave it registered.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // The first run happens before the help page exists and only shows the "Can't open" message.
    // The second run, after writing it, opens its URL.
    f.window->runCommand(CommandId::HelpContent);
    auto page = f.dir.write("Help/lang_eng.html", "<html></html>");
    f.window->runCommand(CommandId::HelpContent);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(f.messages.shown.size(), 1);
    EXPECT_EQ(f.messages.shown[0], QString::fromStdString("Can't open file " + page.string() + "."));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

TEST(MainWindow, TheEmulatedRecorderIsFoundWithoutBlockingTheWindow)
{
    WindowFixture f(true);
    auto& window = *f.window;
    EXPECT_EQ(window.statusDeviceText(), "No CD-Writer is Found"); // until detection reports
    // Device detection runs without blocking the window, and is given a longer time limit than the
    // other waits.
    ASSERT_TRUE(processEventsUntil([&] { return window.devicesDetected(); }, 30000));
    EXPECT_TRUE(window.statusDeviceText().startsWith("Device: ")) << window.statusDeviceText().toStdString();
    f.add({ f.wav("a.wav", 1) });
    EXPECT_TRUE(window.action(CommandId::ActionBurn)->isEnabled());
    EXPECT_TRUE(window.action(CommandId::ActionEject)->isEnabled());
}

TEST(MainWindow, ConfirmedOptionsAreSavedAndApplied)
{
    WindowFixture f(true);
    auto& window = *f.window;
    ASSERT_TRUE(processEventsUntil([&] { return window.devicesDetected(); }, 30000));
    f.add({ f.wav("a.wav", 1) });
    // Runs when the options sheet opens. The body is queued with a zero delay, so it runs on a
    // later event-loop pass after the sheet is up; it then changes two checkboxes and accepts.
    window.optionsOpened = [](ui::OptionsSheet& sheet) {
        QTimer::singleShot(0, &sheet, [&sheet] {
            sheet.findChild<QCheckBox*>("ImageRecorder")->setChecked(false);
            sheet.findChild<QCheckBox*>("ListFile")->setChecked(false);
            sheet.accept();
        });
    };
    window.runCommand(CommandId::PrefOptions);
    // Accepting updates the settings in memory and writes the settings file.
    EXPECT_FALSE(f.startup.settings.useImageRecorder);
    std::string saved = readFile(f.startup.paths.settingsFile());
    EXPECT_NE(saved.find("ListFile=0"), std::string::npos) << saved;
    // Without the emulated recorder this machine has none: the devices were detected again.
    ASSERT_TRUE(processEventsUntil([&] { return window.devicesDetected(); }, 30000));
    EXPECT_EQ(window.statusDeviceText(), "No CD-Writer is Found");
    EXPECT_FALSE(window.action(CommandId::ActionBurn)->isEnabled());
}

// Cancel on the save question keeps the window open and writes no settings. No closes it without
// saving the layout, but still writes the window size and the title column width.
TEST(MainWindow, ClosingAsksAboutAModifiedLayoutAndSavesTheSettings)
{
    WindowFixture f;
    auto& window = *f.window;
    f.add({ f.wav("a.wav", 1) });
    window.resize(820, 610);
    window.trackList()->header()->resizeSection(1, 222);

    f.messages.answers = { ui::UserMessages::Answer::Cancel };
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(std::filesystem::exists(f.startup.paths.settingsFile()));

    f.messages.answers = { ui::UserMessages::Answer::No };
    EXPECT_TRUE(window.close());
    std::string saved = readFile(f.startup.paths.settingsFile());
    EXPECT_NE(saved.find("width=820"), std::string::npos) << saved;
    EXPECT_NE(saved.find("height=610"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TitleWidth=222"), std::string::npos) << saved;
}

TEST(TrackListModel, FollowsTheLayoutAsQtViewsExpect)
{
    // Qt's model tester checks every notification against the rows it sees.
    core::LayoutModel layout;
    ui::TrackListModel model(layout);
    // The Fatal mode makes any model notification that disagrees with the rows the tester sees
    // fail at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto entry = [](char const* title, bool checked) {
        core::LayoutEntry e;
        e.title = title;
        e.path = std::string("/music/") + title + ".wav";
        e.cdBytes = 176400;
        e.measured = core::LengthKind::Measured;
        e.checked = checked;
        return e;
    };
    for (int i = 0; i < 5; ++i)
        layout.append(entry(("t" + std::to_string(i)).c_str(), i % 2 == 0));
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    // setData on the check role writes through to the layout row.
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(layout.row(1).checked);
    // Each layout change must reach the model as a notification the tester accepts. Afterwards,
    // the row count must match the layout's size.
    layout.moveDown(0);
    layout.remove(2);
    layout.clearSearchResults();
    EXPECT_EQ(model.rowCount(), int(layout.size()));
    layout.removeAll();
    EXPECT_EQ(model.rowCount(), 0);
}
