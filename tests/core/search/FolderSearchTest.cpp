/*
 * Tests core::FolderSearch, a background walk that reports matching MP3 files one at a time
 * through a SearchResults and then calls finished with the count. It also tests
 * core::FolderListing, which reports the MP3 files directly inside one folder. FakeCatalog stands
 * in for both the tag reader and the result sink; start begins the walk and wait blocks until it
 * is done. Stop requests, whether from inside a report or from another thread, end the walk early.
 */
#include "core/search/FolderSearch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>

using namespace zd;

namespace {

// Serves tags by file name and estimates a length from the byte size. Found names are recorded
// under a mutex because found runs on the search's thread.
struct FakeCatalog : core::SearchCatalog, core::SearchResults {
    std::map<std::string, core::SearchTags> tags; // by file name
    std::mutex mutex;
    std::vector<std::string> foundNames;
    std::optional<int> finishedCount;
    std::function<void()> onFound;

    core::SearchTags readTags(std::filesystem::path const& path) override
    {
        auto it = tags.find(path.filename().string());
        return it == tags.end() ? core::SearchTags {} : it->second;
    }
    core::LayoutEntry estimate(std::filesystem::path const& path, std::uint64_t size) override
    {
        core::LayoutEntry entry;
        entry.path = path.string();
        entry.cdBytes = static_cast<std::uint32_t>(size);
        return entry;
    }
    void found(core::LayoutEntry entry) override
    {
        std::lock_guard lock(mutex);
        foundNames.push_back(std::filesystem::path(entry.path).filename().string());
        if (onFound)
            onFound();
    }
    void finished(int count) override { finishedCount = count; }
};

// Sizes sit around 64000 bytes: the search finds only files larger than 64000, so exact.mp3 and
// small.mp3 stay out, and cover.jpg is no MP3. The a/loop link points back to the root to test
// loop protection.
struct Tree {
    test::TempDir dir;
    Tree()
    {
        dir.write("a/deep/first.mp3", std::string(70000, 'x'));
        dir.write("a/small.mp3", std::string(60000, 'x'));
        dir.write("b/LOUD.MP3", std::string(64001, 'x'));
        dir.write("b/cover.jpg", std::string(90000, 'x'));
        dir.write("b/exact.mp3", std::string(64000, 'x'));
        dir.write("top.mp3", std::string(80000, 'x'));
        std::filesystem::create_directory_symlink(dir.path(), dir / "a/loop");
    }
};

// Runs one search to completion and returns the file names reported, in order.
std::vector<std::string> search(Tree& tree, FakeCatalog& catalog, std::string text, core::SearchField field)
{
    core::FolderSearch job(catalog, catalog);
    job.start({ tree.dir.path(), std::move(text), field });
    job.wait();
    return catalog.foundNames;
}

using Names = std::vector<std::string>;

}

TEST(FolderSearch, EmptyTextFindsEveryMp3AboveTheSizeLimitDepthFirst)
{
    Tree tree;
    FakeCatalog catalog;
    // first.mp3 under a/deep comes before LOUD.MP3 in b and the root's own top.mp3; the upper-case
    // extension counts.
    EXPECT_EQ(search(tree, catalog, "", core::SearchField::All), (Names { "first.mp3", "LOUD.MP3", "top.mp3" }));
    EXPECT_EQ(catalog.finishedCount, 3) << "the symbolic link back to the root is not walked twice";
}

TEST(FolderSearch, MatchRule)
{
    struct Case {
        char const* text;
        core::SearchField field;
        Names expected;
    };
    // Text matches without regard to case within the chosen field. Title and Artist look only at
    // those tags, All also takes the album and the path, and None matches nothing.
    Case const cases[] = {
        { "SUNRISE", core::SearchField::Title, { "LOUD.MP3" } },   // title tag in lower case
        { "deep", core::SearchField::Title, {} },                  // the path alone does not count for Title
        { "deep", core::SearchField::All, { "first.mp3" } },       // but does for All
        { "Band", core::SearchField::Artist, { "top.mp3" } },
        { "record", core::SearchField::All, { "first.mp3" } },     // album
        { "Band", core::SearchField::None, {} },
        { "über", core::SearchField::Title, { "top.mp3" } },       // case folded beyond ASCII
        { "ÉCOLE", core::SearchField::Artist, { "first.mp3" } },
        { "ΣΟΦΊΑ", core::SearchField::Title, { "first.mp3" } },
    };
    for (auto const& c : cases) {
        // A fresh tree and catalog for each case keep found names from piling up.
        Tree tree;
        FakeCatalog catalog;
        catalog.tags["LOUD.MP3"] = { "the sunrise song", "", "" };
        catalog.tags["top.mp3"] = { "Über Straße", "the band", "" };
        catalog.tags["first.mp3"] = { "σοφία", "école", "Old Record" };
        EXPECT_EQ(search(tree, catalog, c.text, c.field), c.expected) << c.text;
    }
}

TEST(FolderSearch, StopEndsTheWalkAndStillReportsTheCount)
{
    Tree tree;
    FakeCatalog catalog;
    core::FolderSearch job(catalog, catalog);
    // Stopping inside the first report lets no second file through, and finished still gets the
    // one found.
    catalog.onFound = [&] { job.stop(); };
    job.start({ tree.dir.path(), "", core::SearchField::All });
    job.wait();
    EXPECT_EQ(catalog.foundNames.size(), 1u);
    EXPECT_EQ(catalog.finishedCount, 1);
}

// A stop from another thread (the dialog's Stop button) is seen before the next entry: the walk
// held inside its first report finds nothing more once it goes on.
TEST(FolderSearch, StopFromAnotherThreadEndsTheWalkBeforeTheNextEntry)
{
    Tree tree;
    // Twenty more files make sure the walk still has entries left when it is stopped.
    for (int i = 0; i < 20; ++i)
        tree.dir.write("many/" + std::to_string(i) + ".mp3", std::string(70000, 'x'));
    FakeCatalog catalog;
    core::Event reported;
    core::Event proceed;
    catalog.onFound = [&] {
        reported.set();
        proceed.wait();
    };
    core::FolderSearch job(catalog, catalog);
    job.start({ tree.dir.path(), "", core::SearchField::All });
    reported.wait();
    job.stop();
    proceed.set();
    job.wait();
    EXPECT_EQ(catalog.foundNames.size(), 1u);
    EXPECT_EQ(catalog.finishedCount, 1);
}

TEST(FolderSearch, MissingFolderFindsNothing)
{
    test::TempDir dir;
    FakeCatalog catalog;
    core::FolderSearch job(catalog, catalog);
    // A folder that does not exist still ends with finished(0).
    job.start({ dir / "nowhere", "", core::SearchField::All });
    job.wait();
    EXPECT_EQ(catalog.finishedCount, 0);
}

TEST(FolderListing, ListsEveryMp3DirectlyInsideWithoutSizeLimit)
{
    Tree tree;
    FakeCatalog catalog;
    core::FolderListing listing(catalog, catalog);
    listing.start(tree.dir / "a");
    listing.wait();
    // small.mp3 is under the search size limit yet listed, while deep and the loop link are not
    // entered.
    EXPECT_EQ(catalog.foundNames, (Names { "small.mp3" }));
    EXPECT_EQ(catalog.finishedCount, 1);
}
