#pragma once

#include "core/base/Error.h"
#include "core/layout/LayoutEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zd::core {

// The columns of the track list.
enum class LayoutColumn { Number, Title, Artist, Album, Length, Location };
inline constexpr std::size_t kLayoutColumnCount = 6;

// One row of the track list: its entry, its check box (checked rows form the CD layout,
// unchecked rows are search results) and the texts it shows.
struct LayoutRow {
    LayoutEntry entry;
    bool checked { false };
    int number { 0 }; // the number its first column shows; 0 while it shows none
    std::array<std::string, kLayoutColumnCount> columns;

    std::string const& column(LayoutColumn c) const { return columns[static_cast<std::size_t>(c)]; }
};

struct LayoutTotals {
    int tracks { 0 };             // checked rows
    std::uint64_t cdBytes { 0 };  // their summed length
    std::uint64_t seconds { 0 };  // the sum of each row's whole seconds, for the capacity meter
    std::string statusText;       // LayoutTotals
};

// Told about every change, so a view (the Qt list model, the CLI) can follow the rows. Rows
// are announced before they are inserted or removed and reported after, as views expect.
class LayoutObserver {
public:
    virtual ~LayoutObserver() = default;
    virtual void rowsAboutToBeInserted(std::size_t first, std::size_t count) { (void)first, (void)count; }
    virtual void rowsAboutToBeRemoved(std::size_t first, std::size_t count) { (void)first, (void)count; }
    virtual void rowsInserted(std::size_t first, std::size_t count) { (void)first, (void)count; }
    virtual void rowsRemoved(std::size_t first, std::size_t count) { (void)first, (void)count; }
    virtual void rowsChanged(std::size_t first, std::size_t last) { (void)first, (void)last; }
    virtual void selectionChanged(std::optional<std::size_t> row) { (void)row; }
    virtual void totalsChanged(LayoutTotals const& totals) { (void)totals; }
    virtual void modifiedChanged(bool modified) { (void)modified; }
};

// Measures an estimated MP3 entry exactly when its row is checked: the new cdBytes or an error.
using MeasureEntry = std::function<Result<std::uint32_t>(LayoutEntry const&)>;

// The CD layout: the ordered rows of the track list with every row operation, the totals, the
// selection and the modified flag. Lives on the user-interface thread.
class LayoutModel {
public:
    LayoutModel() { updateTotals(); }

    void setObserver(LayoutObserver* observer) { m_observer = observer; }
    void setMeasure(MeasureEntry measure) { m_measure = std::move(measure); }

    std::size_t size() const { return m_rows.size(); }
    LayoutRow const& row(std::size_t index) const { return m_rows.at(index); }
    // A row's entry for the fields no column shows (the normalization results a burn records).
    LayoutEntry& entryForBurnResults(std::size_t index) { return m_rows.at(index).entry; }
    std::vector<LayoutEntry const*> checkedEntries() const;

    // Appends a row for a finished entry; its check box is set from `entry.checked`.
    void append(LayoutEntry entry);

    // Sets or clears a row's check box. Checking an estimated entry measures it first; a failed
    // measurement ("File Error!") leaves the row as it was and returns the error.
    Status setChecked(std::size_t index, bool checked);

    // Deletes a row and selects the row now at its index, or the last row.
    void remove(std::size_t index);
    // Deletes several rows at once (the selection of the list) and selects the row now at the
    // first one's index, or the last row.
    void removeRows(std::vector<std::size_t> rows);
    void removeAll();
    // Swaps a row with its neighbour; false on the first (up) or last (down) row.
    bool moveUp(std::size_t index);
    bool moveDown(std::size_t index);
    // The drag: swaps the dragged row with the row under the cursor, which becomes selected.
    void dragSwap(std::size_t dragged, std::size_t target);
    void endDrag();
    // Checks or clears every row; returns the first failed measurement, if any.
    Status selectAll();
    void selectNone();
    // Deletes every unchecked row (search results), from the last to the first.
    void clearSearchResults();
    // Empties the layout for a new one: no rows, not modified.
    void clear();

    std::optional<std::size_t> selected() const { return m_selected; }
    void select(std::optional<std::size_t> row);

    bool modified() const { return m_modified; }
    void setModified(bool modified);

    LayoutTotals const& totals() const { return m_totals; }
    // Computes the totals again, for a status text in a newly chosen language.
    void refreshTotals() { updateTotals(); }
    std::string tocText() const;

private:
    void renumber();
    // Erases the rows (in ascending order, each once), run by run from the last, telling the
    // observer about each run.
    void eraseRows(std::vector<std::size_t> const& ascending);
    void updateTotals();
    void refreshLength(std::size_t index);
    void swapRows(std::size_t a, std::size_t b);
    Status applyCheck(std::size_t index, bool checked);

    std::vector<LayoutRow> m_rows;
    std::optional<std::size_t> m_selected;
    bool m_modified { false };
    LayoutTotals m_totals;
    LayoutObserver* m_observer { nullptr };
    MeasureEntry m_measure;
};

// The capacity meter: a scale of 80 minutes; past 74 minutes the bar changes colour.
struct CapacityBar {
    static constexpr std::uint32_t kNormalColour = 0x32783C; // 0x00BBGGRR
    static constexpr std::uint32_t kOverColour = 0x00CCCC;
    static constexpr int kScaleSeconds = 4800;
    static constexpr int kOverFrom = 4441;

    int normalEnd { 0 }; // pixels from the left drawn in the normal colour
    int overEnd { 0 };   // pixels from normalEnd to overEnd drawn in the over colour
};
CapacityBar capacityBar(std::uint64_t seconds, int width);

}
