/*
 * Shows the rows of a core::LayoutModel as a Qt table. The model registers itself as the layout's
 * observer while it lives, and turns each layout notification into the matching Qt insert, remove
 * or dataChanged call, or into its own signals for selection, totals and the modified state. Cell
 * text comes straight from each row's column strings. Column 0 carries the check box, whose edits
 * go to the layout's setChecked. Colours and header titles are kept here and re-announced to the
 * views whenever they change.
 */
#include "ui/layout/TrackListModel.h"

#include "ui/text/UiText.h"

namespace zd::ui {

namespace {

// Turns a packed colour value into a QColor through the channels that fromColorRef yields.
QColor colourOf(int colorRef)
{
    Rgb rgb = fromColorRef(colorRef);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

}

TrackListModel::TrackListModel(core::LayoutModel& layout, QObject* parent)
    : QAbstractTableModel(parent)
    , m_layout(layout)
{
    m_layout.setObserver(this);
    retranslate();
}

TrackListModel::~TrackListModel()
{
    // Clearing the observer keeps the layout from calling into a destroyed model.
    m_layout.setObserver(nullptr);
}

void TrackListModel::setColours(int background, int text)
{
    m_background = colourOf(background);
    m_text = colourOf(text);
    // With no rows there is no valid index to announce, so no signal is sent. Only the two colour
    // roles are named, so views refresh just the colours.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), { Qt::BackgroundRole, Qt::ForegroundRole });
}

void TrackListModel::retranslate()
{
    using core::StringId;
    // The "#" title is fixed and the others are looked up in the "MAIN_WINDOW" section. headerData
    // bounds sections by this list's size, not by columnCount.
    m_titles = { QStringLiteral("#"),
        uiString(StringId::TitleColumn, "MAIN_WINDOW"),
        uiString(StringId::ArtistColumn, "MAIN_WINDOW"),
        uiString(StringId::AlbumColumn, "MAIN_WINDOW"),
        uiString(StringId::LengthColumn, "MAIN_WINDOW"),
        uiString(StringId::LocationColumn, "MAIN_WINDOW") };
    // Announcing every column makes the views redraw their headers after a language switch.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TrackListModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : int(m_layout.size());
}

int TrackListModel::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : int(core::kLayoutColumnCount);
}

QVariant TrackListModel::data(QModelIndex const& index, int role) const
{
    // The row is checked against the layout's current size, so a stale index yields an empty value
    // instead of a read past the end.
    if (!index.isValid() || std::size_t(index.row()) >= m_layout.size())
        return {};
    core::LayoutRow const& row = m_layout.row(std::size_t(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Only the Location column has a tooltip, and it shows the cell's own text, so a path cut
        // off by the column width can still be read.
        if (role == Qt::ToolTipRole && index.column() != int(core::LayoutColumn::Location))
            return {};
        return qs(row.columns[std::size_t(index.column())]);
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == 0)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // Before setColours the colours are invalid, and the empty value lets the view use its
        // palette.
        return m_background.isValid() ? QVariant(m_background) : QVariant();
    case Qt::ForegroundRole:
        return m_text.isValid() ? QVariant(m_text) : QVariant();
    default:
        return {};
    }
}

QVariant TrackListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_titles[section];
    if (role == Qt::TextAlignmentRole && section == 0)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TrackListModel::flags(QModelIndex const& index) const
{
    // The invalid index stands for the list itself, and marking it as a drop target lets items be
    // dropped onto the table.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TrackListModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // Only check box changes in column 0 are accepted, so every other edit is refused.
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    bool const checked = value.value<Qt::CheckState>() == Qt::Checked;
    auto status = m_layout.setChecked(std::size_t(index.row()), checked);
    // When the layout refuses the change, the row and the layout's error text go out through
    // checkFailed and false is returned.
    if (!status.ok()) {
        emit checkFailed(index.row(), qs(status.error().text));
        return false;
    }
    return true;
}

void TrackListModel::rowsAboutToBeInserted(std::size_t first, std::size_t count)
{
    // Qt needs this before the layout grows. For example, first 3 and count 2 announce rows 3 to
    // 4.
    beginInsertRows({}, int(first), int(first + count - 1));
}

void TrackListModel::rowsInserted(std::size_t, std::size_t)
{
    // The arguments are not needed because endInsertRows closes the range opened by the matching
    // begin call.
    endInsertRows();
}

void TrackListModel::rowsAboutToBeRemoved(std::size_t first, std::size_t count)
{
    beginRemoveRows({}, int(first), int(first + count - 1));
}

void TrackListModel::rowsRemoved(std::size_t, std::size_t)
{
    endRemoveRows();
}

void TrackListModel::rowsChanged(std::size_t first, std::size_t last)
{
    // Last is inclusive, and every column of those rows is announced.
    emit dataChanged(index(int(first), 0), index(int(last), columnCount() - 1));
}

void TrackListModel::selectionChanged(std::optional<std::size_t> row)
{
    // When there is no selection, -1 is sent.
    emit layoutSelectionChanged(row ? int(*row) : -1);
}

// The totals are not passed on, so listeners read them from the layout.
void TrackListModel::totalsChanged(core::LayoutTotals const&)
{
    emit layoutTotalsChanged();
}

void TrackListModel::modifiedChanged(bool modified)
{
    emit layoutModifiedChanged(modified);
}

}
