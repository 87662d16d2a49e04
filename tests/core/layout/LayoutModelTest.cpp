/*
 * Exercises core::LayoutModel, the ordered list of layout rows: how each row's columns are
 * rendered and how checked rows drive numbering, totals and the modified flag. It also covers how
 * appends, deletes, moves, drags and check changes move the selection. A measure callback set with
 * setMeasure is consulted when an estimated row gets checked. The last two tests cover the table
 * of contents text and the capacity bar scale.
 */
#include "core/layout/LayoutModel.h"
#include "core/layout/LayoutText.h"

#include <gtest/gtest.h>

using namespace zd;

namespace {

// Builds a row whose size is the given seconds in CD bytes and whose path is derived from the
// title, or from untitled when the title is empty. Rows are checked and measured unless told
// otherwise.
core::LayoutEntry entry(std::string title, std::string artist, std::uint32_t seconds, bool checked = true,
    core::LengthKind measured = core::LengthKind::Measured)
{
    core::LayoutEntry e;
    e.title = std::move(title);
    e.artist = std::move(artist);
    e.path = "/music/" + (e.title.empty() ? std::string("untitled") : e.title) + ".mp3";
    e.cdBytes = seconds * core::kCdBytesPerSecond;
    e.type = core::SourceType::Mpeg;
    e.checked = checked;
    e.measured = measured;
    return e;
}

// Collects one column over all rows so a whole column compares in one expectation.
std::vector<std::string> numbers(core::LayoutModel const& model)
{
    std::vector<std::string> column;
    for (std::size_t i = 0; i < model.size(); ++i)
        column.push_back(model.row(i).column(core::LayoutColumn::Number));
    return column;
}

std::vector<std::string> titles(core::LayoutModel const& model)
{
    std::vector<std::string> column;
    for (std::size_t i = 0; i < model.size(); ++i)
        column.push_back(model.row(i).column(core::LayoutColumn::Title));
    return column;
}

using Strings = std::vector<std::string>;

}

TEST(LayoutModel, RowsShowTheirEntryAndCheckedRowsAreNumbered)
{
    core::LayoutModel model;
    model.append(entry("One", "A", 11));
    // An unchecked, estimated row gets a blank number and is left out of the totals, so only 11 +
    // 11 = 22 seconds are counted.
    model.append(entry("Found", "", 262, false, core::LengthKind::Estimated));
    core::LayoutEntry untitled = entry("", "", 11);
    // With no title, the Title column falls back to the file name with only its last extension
    // removed.
    untitled.path = "/music/my.song.wav";
    model.append(untitled);

    EXPECT_EQ(numbers(model), (Strings { " 1", " ", " 2" }));
    EXPECT_EQ(titles(model), (Strings { "One", "Found", "my.song" }));
    EXPECT_EQ(model.row(0).column(core::LayoutColumn::Length), "  00:11");
    // 262 seconds shows as 04:22; a tilde marks an estimate, where a measured length gets leading
    // spaces instead.
    EXPECT_EQ(model.row(1).column(core::LayoutColumn::Length), "~04:22");
    EXPECT_EQ(model.row(0).column(core::LayoutColumn::Location), "/music/One.mp3");
    EXPECT_EQ(model.totals().tracks, 2);
    EXPECT_EQ(model.totals().seconds, 22u);
    EXPECT_EQ(model.totals().statusText, "Total Tracks:2  Total Length: 00:22");
    EXPECT_TRUE(model.modified());
    EXPECT_EQ(model.selected(), 2u) << "a row added to the layout becomes selected";
}

TEST(LayoutModel, SearchResultsAloneLeaveTheLayoutUnmodified)
{
    core::LayoutModel model;
    // Only an unchecked row is appended, and the flag stays clear.
    model.append(entry("Found", "", 100, false, core::LengthKind::Estimated));
    EXPECT_FALSE(model.modified());
    EXPECT_EQ(model.totals().statusText, "Total Tracks:0  Total Length: 00:00");
}

TEST(LayoutModel, CheckingAnEstimateMeasuresItOrReportsFileError)
{
    core::LayoutModel model;
    int measured = 0;
    // The callback counts its calls and fails for the Broken row, so the test can tell whether
    // checking triggered a measurement.
    model.setMeasure([&](core::LayoutEntry const& e) -> Result<std::uint32_t> {
        ++measured;
        if (e.title == "Broken")
            return Error::io("Can't open file");
        return 200 * core::kCdBytesPerSecond;
    });
    model.append(entry("Found", "", 262, false, core::LengthKind::Estimated));
    model.append(entry("Broken", "", 50, false, core::LengthKind::Estimated));

    // Checking the estimated row replaces its 262 second guess with the measured 200 seconds,
    // shown as 03:20.
    ASSERT_TRUE(model.setChecked(0, true).ok());
    EXPECT_EQ(model.row(0).column(core::LayoutColumn::Length), "  03:20");
    EXPECT_EQ(model.row(0).entry.measured, core::LengthKind::Measured);

    // A measurement error comes back as File Error! and the check is refused, so the row keeps its
    // ~00:50 estimate.
    auto failed = model.setChecked(1, true);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text, "File Error!");
    EXPECT_FALSE(model.row(1).checked);
    EXPECT_EQ(model.row(1).column(core::LayoutColumn::Length), "~00:50");

    // A measured row is not measured again when checked a second time.
    EXPECT_TRUE(model.setChecked(0, false).ok());
    EXPECT_TRUE(model.setChecked(0, true).ok());
    // Two calls: one for Found and one for Broken; checking Found again adds none.
    EXPECT_EQ(measured, 2);
}

TEST(LayoutModel, DeleteSelectsTheRowThatTakesItsPlace)
{
    core::LayoutModel model;
    for (auto const* t : { "A", "B", "C" })
        model.append(entry(t, "", 10));
    // Removing B lets C take index 1, which becomes selected, and C is renumbered to 2.
    model.remove(1);
    EXPECT_EQ(titles(model), (Strings { "A", "C" }));
    EXPECT_EQ(model.selected(), 1u);
    EXPECT_EQ(numbers(model), (Strings { " 1", " 2" }));
    model.remove(1);
    EXPECT_EQ(model.selected(), 0u) << "deleting the last row selects the new last row";
    model.remove(0);
    EXPECT_EQ(model.selected(), std::nullopt);
    EXPECT_EQ(model.totals().tracks, 0);
}

TEST(LayoutModel, DeletingSeveralRowsRenumbersOnceAndSelectsTheNextRow)
{
    struct Case {
        std::vector<std::size_t> rows;
        Strings left;
        std::optional<std::size_t> selected;
    };
    // In each case the selection lands on the lowest deleted index, or on the new last row when
    // that index is past the end, as {3, 4} giving 2 shows.
    Case const cases[] = {
        { { 1, 3 }, { "A", "C", "E" }, 1 },
        { { 3, 1, 3, 9 }, { "A", "C", "E" }, 1 }, // any order, repeats and rows past the end
        { { 0, 1, 2 }, { "D", "E" }, 0 },
        { { 3, 4 }, { "A", "B", "C" }, 2 },
        { { 0, 1, 2, 3, 4 }, {}, std::nullopt },
    };
    for (auto const& c : cases) {
        core::LayoutModel model;
        for (auto const* t : { "A", "B", "C", "D", "E" })
            model.append(entry(t, "", 10));
        // Clearing the flag first shows that removeRows itself sets it.
        model.setModified(false);
        model.removeRows(c.rows);
        EXPECT_EQ(titles(model), c.left);
        EXPECT_EQ(model.selected(), c.selected);
        EXPECT_TRUE(model.modified());
        EXPECT_EQ(model.totals().tracks, int(c.left.size()));
        Strings expected;
        for (std::size_t i = 0; i < c.left.size(); ++i)
            expected.push_back(" " + std::to_string(i + 1));
        EXPECT_EQ(numbers(model), expected);
    }
}

TEST(LayoutModel, MovesAndDragsCarryTheWholeRow)
{
    core::LayoutModel model;
    model.append(entry("A", "", 10));
    model.append(entry("S", "", 10, false));
    model.append(entry("B", "", 10));
    model.setModified(false);

    // Moves off either end return false and leave the flag untouched.
    EXPECT_FALSE(model.moveUp(0));
    EXPECT_FALSE(model.moveDown(2));
    EXPECT_FALSE(model.modified());

    // B moves above the unchecked S and takes number 2, since numbers count checked rows only.
    EXPECT_TRUE(model.moveUp(2));
    EXPECT_EQ(titles(model), (Strings { "A", "B", "S" }));
    EXPECT_EQ(numbers(model), (Strings { " 1", " 2", " " }));
    EXPECT_EQ(model.selected(), 1u);
    EXPECT_TRUE(model.modified());

    // A fast drag swaps rows that are not neighbours; numbers follow when the drag ends.
    model.dragSwap(0, 2);
    EXPECT_EQ(titles(model), (Strings { "S", "B", "A" }));
    EXPECT_EQ(model.selected(), 2u);
    model.endDrag();
    EXPECT_EQ(numbers(model), (Strings { " ", " 1", " 2" }));
}

TEST(LayoutModel, SelectAllNoneAndClearSearchResults)
{
    core::LayoutModel model;
    model.setMeasure([](core::LayoutEntry const&) -> Result<std::uint32_t> { return 30 * core::kCdBytesPerSecond; });
    model.append(entry("A", "", 10));
    model.append(entry("S1", "", 20, false, core::LengthKind::Estimated));
    model.append(entry("S2", "", 20, false));

    // selectNone unchecks every row, so nothing is numbered or counted.
    model.selectNone();
    EXPECT_EQ(numbers(model), (Strings { " ", " ", " " }));
    EXPECT_EQ(model.totals().tracks, 0);

    // selectAll measures the estimated S1, so that row counts 30 seconds instead of its 20 second
    // estimate.
    ASSERT_TRUE(model.selectAll().ok());
    EXPECT_EQ(numbers(model), (Strings { " 1", " 2", " 3" }));
    EXPECT_EQ(model.totals().seconds, 10u + 30u + 20u);

    EXPECT_TRUE(model.setChecked(0, false).ok());
    EXPECT_TRUE(model.setChecked(2, false).ok());
    model.select(1);
    // clearSearchResults drops the unchecked rows A and S2, leaving only the checked S1.
    model.clearSearchResults();
    EXPECT_EQ(titles(model), (Strings { "S1" }));
    EXPECT_EQ(model.selected(), 0u) << "the selected row stays selected where it moved";

    model.clear();
    EXPECT_EQ(model.size(), 0u);
    EXPECT_FALSE(model.modified());
}

TEST(LayoutModel, TocTextKeepsTheUnknownArtistLineWithoutLineEnd)
{
    core::LayoutModel model;
    // Even an empty layout gives a single line end.
    EXPECT_EQ(model.tocText(), "\n");
    model.append(entry("Intro", "", 11));
    model.append(entry("Song", "Band", 125));
    model.append(entry("Hidden", "", 5, false));
    // The first checked row uses its own format: a two-digit number, Unknown Artist for the empty
    // artist, the length in brackets and no line end. Later rows are tab separated, and the
    // unchecked Hidden row is left out.
    EXPECT_EQ(model.tocText(), "01  Unknown Artist - Intro  [00:11]2\tBand - Song\t02:05\n\n");
}

TEST(LayoutModel, CapacityBarChangesColourAt74Minutes)
{
    struct Case {
        std::uint64_t seconds;
        int normalEnd;
        int overEnd;
    };
    // 2400 seconds reaching 400 of 800 gives six seconds per unit. So 4440 seconds, which is 74
    // minutes, ends the normal part at 740; 4441 seconds still rounds down to 740; and 4620
    // seconds carries the over part to 770.
    Case const cases[] = {
        { 0, 0, 0 },
        { 2400, 400, 400 },
        { 4440, 740, 740 },
        { 4441, 740, 740 },
        { 4620, 740, 770 },
        { 6000, 740, 800 }, // an over-full layout fills the scale and no more
    };
    for (auto const& c : cases) {
        core::CapacityBar bar = core::capacityBar(c.seconds, 800);
        EXPECT_EQ(bar.normalEnd, c.normalEnd) << c.seconds;
        EXPECT_EQ(bar.overEnd, c.overEnd) << c.seconds;
    }
}
