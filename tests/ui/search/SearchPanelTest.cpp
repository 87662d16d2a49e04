/*
 * Drives the search panel over a fake catalog and checks what it hands the window through its two
 * callbacks, in order: a "clear" first and then one "found <path>" for each result. Each test
 * either selects a folder, which lists its mp3 files at once, or runs Search Now, which works on
 * another thread and ends with searchFinished. Spies on busyChanged and searchFinished count the
 * start and end signals. Event hooks in the catalog let a test pause the search thread or learn
 * how far it got, so stopping and changing folders can be checked at known points.
 */
#include "ui/search/SearchPanel.h"

#include "core/sync/Event.h"

#include "support/TempDir.h"
#include "ui/support/RecordingMessages.h"
#include "ui/support/UiWait.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zd::test {
namespace {

using namespace std::chrono_literals;

// Tags by file name; an entry carries only the path. Hooks let a test hold a thread inside a
// call or learn that it got there.
class FakeCatalog final : public core::SearchCatalog {
public:
    // Runs the hook before the lookup, so a test can block the search thread here. Tags are keyed
    // by file name only: "sub/x.mp3" and "x.mp3" share one entry. A name with no entry gets empty
    // tags.
    core::SearchTags readTags(std::filesystem::path const& path) override
    {
        if (onReadTags)
            onReadTags(path);
        auto found = tags.find(path.filename().string());
        return found == tags.end() ? core::SearchTags {} : found->second;
    }
    // Ignores the size argument and fills only the path, which is what the fixture records as
    // "found <path>".
    core::LayoutEntry estimate(std::filesystem::path const& path, std::uint64_t) override
    {
        if (onEstimate)
            onEstimate(path);
        core::LayoutEntry entry;
        entry.path = path.string();
        return entry;
    }

    std::map<std::string, core::SearchTags> tags;
    std::function<void(std::filesystem::path const&)> onReadTags;
    std::function<void(std::filesystem::path const&)> onEstimate;
};

// The tests expect a file of kBig bytes to be found by a search and one of kSmall bytes to be
// passed over, so the search's size limit lies between the two.
std::string const kBig(70000, '\0');
std::string const kSmall(60000, '\0');

// A panel over the fake catalog that records what it hands to the window, in order.
class SearchPanelTest : public ::testing::Test {
protected:
    // The members are declared in the order dir, catalog, messages, events, panel, so the catalog,
    // the message recorder and the events vector are built before the panel and destroyed after
    // it. The lambdas that push into events therefore never outlive their target. The spies are
    // attached before show(), so no busy or finished signal is missed.
    SearchPanelTest()
        : panel(catalog, messages, { [this](core::LayoutEntry entry) { events.push_back("found " + entry.path); },
                                       [this] { events.push_back("clear"); } })
        , busy(&panel, &ui::SearchPanel::busyChanged)
        , finished(&panel, &ui::SearchPanel::searchFinished)
    {
        panel.show();
    }

    // Finds a widget by object name; gives null when no child has that name.
    template <typename T> T* child(char const* name) { return panel.findChild<T*>(QString::fromLatin1(name)); }

    // Builds the full path string in the same form the panel reports, for comparison with recorded
    // events.
    std::string at(std::string_view name) const { return (dir / name).string(); }

    // Runs Search Now in `folder` and waits for the search's end.
    void searchIn(std::filesystem::path const& folder)
    {
        // Selecting a folder otherwise lists its mp3 files, as the listing test shows. Turning
        // that off keeps events down to what the search itself produces.
        panel.setListFiles(false);
        panel.selectFolder(QString::fromStdString(folder.string()));
        QTest::mouseClick(child<QPushButton>("searchNow"), Qt::LeftButton);
        // Waits for exactly one end signal, so a test that searches more than once must clear
        // `finished` before each search.
        ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));
    }

    // Keeps only the result events and strips the six characters of "found ", dropping "clear".
    std::vector<std::string> foundPaths() const
    {
        std::vector<std::string> paths;
        for (auto const& event : events)
            if (event.starts_with("found "))
                paths.push_back(event.substr(6));
        return paths;
    }

    TempDir dir;
    FakeCatalog catalog;
    RecordingMessages messages;
    std::vector<std::string> events;
    ui::SearchPanel panel;
    QSignalSpy busy;
    QSignalSpy finished;
};

// Before any folder is chosen the panel sits on the home folder, has posted nothing, searches all
// fields and offers Search Now rather than Stop.
TEST_F(SearchPanelTest, StartsAtTheHomeFolderWithoutListingIt)
{
    EXPECT_EQ(panel.selectedFolder(), QDir::homePath());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(child<QRadioButton>("searchAll")->isChecked());
    EXPECT_TRUE(child<QPushButton>("searchNow")->isVisible());
    EXPECT_FALSE(child<QPushButton>("stopSearch")->isVisible());
}

// With no text, every big enough mp3 in the tree is found. The extension check ignores case, so
// b.MP3 counts. small.mp3, tiny.mp3 and notes.txt are passed over, so five files give two results.
TEST_F(SearchPanelTest, SearchWithoutTextFindsTheBigMp3FilesOfTheFolderAndItsSubfolders)
{
    dir.write("a.mp3", kBig);
    dir.write("small.mp3", kSmall);
    dir.write("notes.txt", kBig);
    dir.write("sub/b.MP3", kBig);
    dir.write("sub/tiny.mp3", "x");

    panel.setListFiles(false);
    panel.selectFolder(QString::fromStdString(dir.path().string()));
    QTest::mouseClick(child<QPushButton>("searchNow"), Qt::LeftButton);
    // The buttons swap as soon as the click returns, before the search thread has finished.
    EXPECT_TRUE(panel.searching());
    EXPECT_TRUE(child<QPushButton>("stopSearch")->isVisible());
    EXPECT_FALSE(child<QPushButton>("searchNow")->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));

    EXPECT_EQ(events, (std::vector<std::string> { "clear", "found " + at("a.mp3"), "found " + at("sub/b.MP3") }));
    // The first argument of searchFinished is the number of files found: 2 here.
    EXPECT_EQ(finished.front().front().toInt(), 2);
    // One busy signal is sent at the start (true) and one at the end (false).
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy.at(0).front().toBool());
    EXPECT_FALSE(busy.at(1).front().toBool());
    EXPECT_FALSE(panel.searching());
    EXPECT_TRUE(child<QPushButton>("searchNow")->isVisible());
    EXPECT_FALSE(child<QPushButton>("stopSearch")->isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SearchPanelTest, FieldButtonsChooseWhereTheTextIsLookedFor)
{
    struct Case {
        char const* button;
        char const* text;
        std::vector<std::string> found;
    };
    dir.write("a.mp3", kBig);
    dir.write("b.mp3", kBig);
    dir.write("morning.mp3", kBig);
    // a.mp3 is given "Morning Song" as its title and b.mp3 "morning glory" as its artist.
    // morning.mp3 has no tags at all.
    catalog.tags["a.mp3"] = { "Morning Song", "Blue Band", "" };
    catalog.tags["b.mp3"] = { "Evening", "morning glory", "" };
    // A title search for "MORNING" finds only a.mp3, so case is ignored. An artist search finds
    // only b.mp3. Searching all fields also matches morning.mp3 by its file name.
    for (Case const& test : {
             Case { "searchTitle", "MORNING", { "a.mp3" } },
             Case { "searchArtist", "Morning", { "b.mp3" } },
             Case { "searchAll", "morning", { "a.mp3", "b.mp3", "morning.mp3" } },
         }) {
        SCOPED_TRACE(test.button);
        // One fixture serves all three cases, so the recorded events and the end count are reset
        // each time.
        events.clear();
        finished.clear();
        QTest::mouseClick(child<QRadioButton>(test.button), Qt::LeftButton);
        // keyClicks appends to the field, so the previous case's text is removed first.
        child<QLineEdit>("searchText")->clear();
        QTest::keyClicks(child<QLineEdit>("searchText"), test.text);
        searchIn(dir.path());
        std::vector<std::string> expected;
        for (auto const& name : test.found)
            expected.push_back(at(name));
        EXPECT_EQ(foundPaths(), expected);
    }
}

// Listing a folder, unlike searching, takes only files directly inside it and has no size limit:
// small.mp3 is listed, sub/b.mp3 is not. It sends no busy signals.
TEST_F(SearchPanelTest, SelectingAFolderListsEveryMp3DirectlyInsideIt)
{
    dir.write("a.mp3", kBig);
    dir.write("small.mp3", kSmall);
    dir.write("notes.txt", kBig);
    dir.write("sub/b.mp3", kBig);

    panel.selectFolder(QString::fromStdString(dir.path().string()));
    ASSERT_TRUE(processEventsUntil([&] { return foundPaths().size() == 2; }));

    EXPECT_EQ(events, (std::vector<std::string> { "clear", "found " + at("a.mp3"), "found " + at("small.mp3") }));
    EXPECT_EQ(busy.count(), 0);
}

// Listing A is interrupted by selecting B. Anything A's listing posts after that point must not
// reach the window.
TEST_F(SearchPanelTest, LateResultsOfAStoppedListingAreDropped)
{
    dir.write("A/a1.mp3", kBig);
    dir.write("A/a2.mp3", kBig);
    dir.write("B/b1.mp3", kBig);
    // By the time the listing of A estimates its second file, it has posted the first one.
    core::Event firstOfAPosted;
    // The estimate runs on the listing thread, so this hook tells the test thread that a1.mp3 has
    // already been posted.
    catalog.onEstimate = [&](std::filesystem::path const& path) {
        if (path.filename() == "a2.mp3")
            firstOfAPosted.set();
    };

    panel.selectFolder(QString::fromStdString((dir / "A").string()));
    ASSERT_TRUE(firstOfAPosted.waitFor(10s));
    // Selecting B while A's results are still queued is the case under test.
    panel.selectFolder(QString::fromStdString((dir / "B").string()));
    // Results arrive in the order posted: once B's file is in, all of A's have been offered.
    ASSERT_TRUE(processEventsUntil([&] { return !foundPaths().empty() && foundPaths().back() == at("B/b1.mp3"); }));

    EXPECT_EQ(foundPaths(), std::vector<std::string> { at("B/b1.mp3") });
}

TEST_F(SearchPanelTest, SearchNowWithoutAFolderAsksForOneAndStartsNothing)
{
    // With no tree selection, selectedFolder() is empty, which is what Search Now checks for.
    child<QTreeView>("folderTree")->selectionModel()->clear();
    ASSERT_TRUE(panel.selectedFolder().isEmpty());

    QTest::mouseClick(child<QPushButton>("searchNow"), Qt::LeftButton);

    EXPECT_EQ(messages.shown, QStringList { "Please specify a directory to search." });
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(busy.count(), 0);
    EXPECT_FALSE(panel.searching());
    EXPECT_TRUE(child<QPushButton>("searchNow")->isVisible());
}

// A search with no results ends with zero and shows a message. small.mp3 is below the size limit,
// so nothing matches.
TEST_F(SearchPanelTest, ASearchThatFindsNothingSaysSo)
{
    dir.write("small.mp3", kSmall);

    searchIn(dir.path());

    EXPECT_EQ(finished.front().front().toInt(), 0);
    EXPECT_EQ(messages.shown, QStringList { "No mp3 file has been found." });
}

TEST_F(SearchPanelTest, StopSearchShowsSearchNowAtOnceAndTheEndStillArrives)
{
    dir.write("a.mp3", kBig);
    dir.write("b.mp3", kBig);
    // The search thread waits inside the first tag read until the test lets it go on.
    core::Event inside;
    core::Event goOn;
    // A title search with text makes the thread read tags, so it stops here at the first file
    // until goOn is set.
    catalog.onReadTags = [&](std::filesystem::path const&) {
        inside.set();
        goOn.wait();
    };
    panel.setListFiles(false);
    panel.selectFolder(QString::fromStdString(dir.path().string()));
    QTest::mouseClick(child<QRadioButton>("searchTitle"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>("searchText"), "x");
    QTest::mouseClick(child<QPushButton>("searchNow"), Qt::LeftButton);
    ASSERT_TRUE(inside.waitFor(10s));

    // Pressed while the search thread is still blocked inside readTags.
    QTest::mouseClick(child<QPushButton>("stopSearch"), Qt::LeftButton);

    // The panel leaves the searching state and sends busy false at the moment of the click,
    // without waiting for the thread.
    EXPECT_FALSE(panel.searching());
    EXPECT_TRUE(child<QPushButton>("searchNow")->isVisible());
    EXPECT_FALSE(child<QPushButton>("stopSearch")->isVisible());
    ASSERT_EQ(busy.count(), 2);
    EXPECT_FALSE(busy.at(1).front().toBool());

    // Lets the thread go on so that it can notice the stop and send its end signal.
    goOn.set();
    ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));
    // The thread ended at its next check, with the first file unmatched and the second unread.
    EXPECT_EQ(finished.front().front().toInt(), 0);
    EXPECT_EQ(messages.shown, QStringList { "No mp3 file has been found." });
    // The end of the thread sends no second busy signal; the one sent at Stop was the last.
    EXPECT_EQ(busy.count(), 2);
}

}
}
