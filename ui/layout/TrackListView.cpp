/*
 * Implements the track list view's selection helpers, desktop file drops and drag-to-reorder. A
 * plain left press on a row that is already selected arms a drag in m_pressedRow. Once the mouse
 * has moved the start-drag distance, m_rowDrag is set, and each time the pointer enters another
 * row, dragSwap names the two rows and the selection follows the dragged row. Release or Escape
 * ends the drag through endRowDrag, which clears both fields and emits dragEnded. Dropped URLs are
 * reduced to local file paths and passed on through filesDropped.
 */
#include "ui/layout/TrackListView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace zd::ui {

TrackListView::TrackListView(QWidget* parent)
    : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps scrolling a list of thousands of rows cheap
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

int TrackListView::firstSelectedRow() const
{
    if (!selectionModel())
        return -1;
    int first = -1;
    // Selected rows come in no guaranteed order, so the smallest row index is kept; with nothing
    // selected the loop leaves -1.
    for (QModelIndex const& index : selectionModel()->selectedRows()) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

void TrackListView::selectOnly(int row)
{
    if (!selectionModel())
        return;
    // An out-of-range row, -1 included, clears the selection instead of asking the model for an
    // index past its rows.
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TrackListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TrackListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TrackListView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (QUrl const& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

void TrackListView::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first, so the check below sees the selection as the press has left it.
    QTreeView::mousePressEvent(event);
    m_pressedRow = -1;
    // Only a plain left press can start a row drag; right clicks and Ctrl or Shift clicks keep the
    // view's default behaviour.
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier)
        return;
    QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && selectionModel()->isRowSelected(index.row(), {})) {
        m_pressedRow = index.row();
        m_pressPosition = event->position().toPoint();
    }
}

void TrackListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    QPoint const position = event->position().toPoint();
    if (!m_rowDrag) {
        // The drag starts only after the platform's start distance, so a slightly shaky click
        // stays a click.
        if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        m_rowDrag = true;
    }
    // The x coordinate is pinned to 1, so the row is found by height alone, wherever the pointer
    // is across the row.
    QModelIndex target = indexAt(QPoint(1, position.y()));
    if (target.isValid() && target.row() != m_pressedRow) {
        int const from = m_pressedRow;
        // The dragged row follows the pointer, so the next swap starts from the target: dragging
        // row 2 down over row 3 emits dragSwap(2, 3), and row 3 becomes the pressed row.
        m_pressedRow = target.row();
        emit dragSwap(from, target.row());
        selectOnly(target.row());
    }
}

void TrackListView::mouseReleaseEvent(QMouseEvent* event)
{
    // A finished row drag does not reach the base class, so the release cannot change the
    // selection the drag set.
    if (m_rowDrag) {
        endRowDrag();
        return;
    }
    m_pressedRow = -1;
    QTreeView::mouseReleaseEvent(event);
}

void TrackListView::keyPressEvent(QKeyEvent* event)
{
    // Escape only ends the drag; the swaps already signalled are not undone here.
    if (m_rowDrag && event->key() == Qt::Key_Escape) {
        endRowDrag();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TrackListView::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuAt(event->globalPos());
}

void TrackListView::endRowDrag()
{
    m_rowDrag = false;
    m_pressedRow = -1;
    emit dragEnded();
}

}
