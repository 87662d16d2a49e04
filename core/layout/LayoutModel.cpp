/*
 * Keeps the rows of the track list and keeps their derived state in step with every change: rows
 * are renumbered, totals recounted, the selection moved and the modified flag set, and each change
 * is reported to the optional observer. Checking a row goes through applyCheck, which first
 * measures an estimated entry with the supplied MeasureEntry and refuses the check if that fails.
 * The observer hears of insertions and removals before the rows vector changes and again after.
 * capacityBar turns a total of seconds into pixel ends for the meter.
 */
#include "core/layout/LayoutModel.h"

#include "core/layout/LayoutText.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <algorithm>

namespace zd::core {

namespace {

// Shown when a row that was checked cannot be measured.
constexpr char const* kMeasureFailedText = "File Error!";

std::size_t columnIndex(LayoutColumn column) { return static_cast<std::size_t>(column); }

}

// The pointers point into m_rows and stay valid only until the rows vector next changes.
std::vector<LayoutEntry const*> LayoutModel::checkedEntries() const
{
    std::vector<LayoutEntry const*> entries;
    for (auto const& row : m_rows) {
        if (row.checked)
            entries.push_back(&row.entry);
    }
    return entries;
}

void LayoutModel::append(LayoutEntry entry)
{
    bool wantChecked = entry.checked;
    LayoutRow row;
    // A checked entry shows the next number at once, while row.checked stays false until
    // applyCheck sets it: with 3 checked rows, m_totals.tracks is 3, so the new row shows " 4".
    row.number = wantChecked ? m_totals.tracks + 1 : 0;
    row.columns[columnIndex(LayoutColumn::Number)] = wantChecked ? text::format(" %d", row.number) : " ";
    row.columns[columnIndex(LayoutColumn::Title)] = displayTitle(entry);
    row.columns[columnIndex(LayoutColumn::Artist)] = entry.artist;
    row.columns[columnIndex(LayoutColumn::Album)] = entry.album;
    row.columns[columnIndex(LayoutColumn::Length)] = lengthText(entry);
    row.columns[columnIndex(LayoutColumn::Location)] = entry.path;
    row.entry = std::move(entry);
    // The observer is told before the push and again after, with the new row's index.
    if (m_observer)
        m_observer->rowsAboutToBeInserted(m_rows.size(), 1);
    m_rows.push_back(std::move(row));
    std::size_t index = m_rows.size() - 1;
    if (m_observer)
        m_observer->rowsInserted(index, 1);

    if (wantChecked) {
        // A row added to the layout runs the check box rule: selected, renumbered, modified.
        // Its measurement cannot fail the insertion: a row that cannot be measured stays as it
        // came, like any row whose check fails.
        (void)applyCheck(index, true);
    }
    updateTotals();
}

Status LayoutModel::setChecked(std::size_t index, bool checked)
{
    // An out-of-range index or an unchanged check box returns success without touching anything.
    if (index >= m_rows.size() || m_rows[index].checked == checked)
        return {};
    Status status = applyCheck(index, checked);
    updateTotals();
    return status;
}

Status LayoutModel::applyCheck(std::size_t index, bool checked)
{
    LayoutRow& row = m_rows[index];
    // Only checking an estimated entry measures it; unchecking, or checking a measured row, skips
    // this. Without a measure function the check fails with the same text.
    if (checked && row.entry.measured == LengthKind::Estimated) {
        if (!m_measure)
            return Error::io(kMeasureFailedText);
        auto measured = m_measure(row.entry);
        if (!measured.ok()) {
            // The failure keeps the measurement's error but takes the fixed row text; the row is
            // returned untouched, so it stays unchecked.
            Error failure = measured.error();
            failure.text = kMeasureFailedText;
            return failure;
        }
        row.entry.cdBytes = measured.value();
        row.entry.measured = LengthKind::Measured;
        refreshLength(index);
    }
    // entry.checked is kept equal to row.checked, so the entries handed out carry the check as
    // well.
    row.checked = checked;
    row.entry.checked = checked;
    if (!checked) {
        row.number = 0;
        row.columns[columnIndex(LayoutColumn::Number)] = " ";
    }
    // renumber also sets the modified flag, so every successful check change marks the layout
    // modified.
    select(index);
    renumber();
    return {};
}

void LayoutModel::refreshLength(std::size_t index)
{
    m_rows[index].columns[columnIndex(LayoutColumn::Length)] = lengthText(m_rows[index].entry);
}

void LayoutModel::remove(std::size_t index)
{
    if (index >= m_rows.size())
        return;
    if (m_observer)
        m_observer->rowsAboutToBeRemoved(index, 1);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_observer)
        m_observer->rowsRemoved(index, 1);
    setModified(true);
    // The selection stays at the removed index, clamped to the new last row: removing index 4 of 5
    // rows selects index 3.
    if (m_rows.empty())
        select(std::nullopt);
    else
        select(std::min(index, m_rows.size() - 1));
    updateTotals();
    renumber();
}

void LayoutModel::removeRows(std::vector<std::size_t> rows)
{
    // Sorting and dropping duplicates and out-of-range indexes gives eraseRows the ascending,
    // unique list it needs: {7, 2, 2, 9} on 8 rows becomes {2, 7}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    while (!rows.empty() && rows.back() >= m_rows.size())
        rows.pop_back();
    if (rows.empty())
        return;
    eraseRows(rows);
    setModified(true);
    if (m_rows.empty())
        select(std::nullopt);
    else
        select(std::min(rows.front(), m_rows.size() - 1));
    updateTotals();
    renumber();
}

void LayoutModel::eraseRows(std::vector<std::size_t> const& ascending)
{
    std::size_t end = ascending.size();
    // Runs are erased from the back, so the indexes of runs still to erase stay valid: {1, 2, 3,
    // 7} erases row 7 alone, then rows 1 to 3 as one run of 3.
    while (end > 0) {
        // The run of consecutive indexes that ends at ascending[end - 1].
        std::size_t begin = end - 1;
        while (begin > 0 && ascending[begin - 1] + 1 == ascending[begin])
            --begin;
        std::size_t const first = ascending[begin];
        std::size_t const count = end - begin;
        if (m_observer)
            m_observer->rowsAboutToBeRemoved(first, count);
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(first), m_rows.begin() + static_cast<std::ptrdiff_t>(first + count));
        if (m_observer)
            m_observer->rowsRemoved(first, count);
        end = begin;
    }
}

void LayoutModel::removeAll()
{
    // Unlike clear, this marks the layout modified; no renumber is needed because no rows remain.
    setModified(true);
    std::size_t count = m_rows.size();
    if (m_observer && count)
        m_observer->rowsAboutToBeRemoved(0, count);
    m_rows.clear();
    if (m_observer && count)
        m_observer->rowsRemoved(0, count);
    select(std::nullopt);
    updateTotals();
}

void LayoutModel::swapRows(std::size_t a, std::size_t b)
{
    // There is no bounds check here; every caller checks the indexes before swapping.
    std::swap(m_rows[a], m_rows[b]);
    if (m_observer)
        m_observer->rowsChanged(std::min(a, b), std::max(a, b));
}

bool LayoutModel::moveUp(std::size_t index)
{
    if (index == 0 || index >= m_rows.size())
        return false;
    swapRows(index, index - 1);
    select(index - 1);
    setModified(true);
    renumber();
    return true;
}

bool LayoutModel::moveDown(std::size_t index)
{
    // index + 1 >= size covers the last row and any index past it.
    if (index + 1 >= m_rows.size())
        return false;
    swapRows(index, index + 1);
    select(index + 1);
    setModified(true);
    renumber();
    return true;
}

void LayoutModel::dragSwap(std::size_t dragged, std::size_t target)
{
    if (dragged >= m_rows.size() || target >= m_rows.size() || dragged == target)
        return;
    // Numbers are not redone during the drag: they travel with their rows until endDrag renumbers
    // them once.
    swapRows(dragged, target);
    select(target);
    setModified(true);
}

void LayoutModel::endDrag() { renumber(); }

Status LayoutModel::selectAll()
{
    Status first;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].checked)
            continue;
        // A row that fails to measure stays unchecked; the loop goes on, and only the first
        // failure is returned.
        Status status = applyCheck(i, true);
        if (!status.ok() && first.ok())
            first = status;
    }
    updateTotals();
    return first;
}

void LayoutModel::selectNone()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].checked)
            (void)applyCheck(i, false);
    }
    updateTotals();
}

void LayoutModel::clearSearchResults()
{
    // Built in index order, so the list is already ascending and unique, as eraseRows requires.
    std::vector<std::size_t> unchecked;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].checked)
            unchecked.push_back(i);
    }
    if (unchecked.empty())
        return;
    // The selected row keeps its selection where it stays, shifted by the rows that went above.
    std::optional<std::size_t> selected;
    // Example: with unchecked rows {1, 4} and row 6 selected, lower_bound counts 2 erased rows
    // below it, so the selection moves to 4. A selected row that is erased leaves no selection.
    if (m_selected && !std::binary_search(unchecked.begin(), unchecked.end(), *m_selected))
        selected = *m_selected - std::size_t(std::lower_bound(unchecked.begin(), unchecked.end(), *m_selected) - unchecked.begin());
    // There is no renumber: numbers count only checked rows, and they keep their order. The
    // modified flag is left as it was.
    eraseRows(unchecked);
    select(selected);
    updateTotals();
}

void LayoutModel::clear()
{
    std::size_t count = m_rows.size();
    if (m_observer && count)
        m_observer->rowsAboutToBeRemoved(0, count);
    m_rows.clear();
    if (m_observer && count)
        m_observer->rowsRemoved(0, count);
    select(std::nullopt);
    // Unlike removeAll, this leaves the layout unmodified.
    setModified(false);
    updateTotals();
}

void LayoutModel::select(std::optional<std::size_t> row)
{
    // An out-of-range row means no selection; the observer hears only of a real change.
    if (row && *row >= m_rows.size())
        row.reset();
    if (row == m_selected)
        return;
    m_selected = row;
    if (m_observer)
        m_observer->selectionChanged(row);
}

void LayoutModel::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    if (m_observer)
        m_observer->modifiedChanged(modified);
}

void LayoutModel::renumber()
{
    // Numbers are compared before any text is made: a long list renumbered after each change
    // formats only the rows whose number moved.
    int number = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        LayoutRow& row = m_rows[i];
        int const wanted = row.checked ? ++number : 0;
        if (row.number == wanted)
            continue;
        row.number = wanted;
        row.columns[columnIndex(LayoutColumn::Number)] = wanted ? text::format(" %d", wanted) : " ";
        if (m_observer)
            m_observer->rowsChanged(i, i);
    }
    // The flag is set even when no number moved, so every caller that renumbers marks the layout
    // modified.
    setModified(true);
}

void LayoutModel::updateTotals()
{
    LayoutTotals totals;
    for (auto const& row : m_rows) {
        if (!row.checked)
            continue;
        ++totals.tracks;
        totals.cdBytes += row.entry.cdBytes;
        totals.seconds += row.entry.cdBytes / kCdBytesPerSecond;
    }
    // Minutes and the seconds past the minute come from the summed bytes: 125 seconds of bytes
    // give 2 minutes and 5 seconds.
    totals.statusText = langFormat(StringId::LayoutTotals, totals.tracks, static_cast<int>(totals.cdBytes / kCdBytesPerMinute),
        static_cast<int>((totals.cdBytes / kCdBytesPerSecond) % 60));
    m_totals = std::move(totals);
    if (m_observer)
        m_observer->totalsChanged(m_totals);
}

std::string LayoutModel::tocText() const { return zd::core::tocText(checkedEntries()); }

// Below kOverFrom seconds the whole bar is normal and scales with seconds over kScaleSeconds. From
// there on, the normal part stops at 74/80 of the width and the over part grows, capped at the
// full width. With width 800: 3000 s gives normalEnd 500; 4500 s gives normalEnd 740 and overEnd
// 750; 6000 s gives overEnd 800.
CapacityBar capacityBar(std::uint64_t seconds, int width)
{
    CapacityBar bar;
    // The product width × seconds is taken in 64 bits before the division.
    auto at = [&](std::uint64_t s) { return static_cast<int>(static_cast<std::uint64_t>(width) * s / CapacityBar::kScaleSeconds); };
    if (seconds < CapacityBar::kOverFrom) {
        bar.normalEnd = at(seconds);
        bar.overEnd = bar.normalEnd;
        return bar;
    }
    bar.normalEnd = width * 74 / 80;
    bar.overEnd = at(std::min<std::uint64_t>(seconds, CapacityBar::kScaleSeconds));
    return bar;
}

}
