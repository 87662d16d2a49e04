#pragma once

#include <QTreeView>

namespace zd::ui {

// The track list: full-row selection of one or several rows, check boxes in the first column,
// files and folders dropped from the desktop, and rows reordered by dragging them: while a row
// is dragged over another, the two change places, as Move Up and Move Down do.
class TrackListView : public QTreeView {
    Q_OBJECT
public:
    explicit TrackListView(QWidget* parent = nullptr);

    // The first selected row, or -1.
    int firstSelectedRow() const;
    // Makes `row` the only selected row, current and in view; -1 clears the selection.
    void selectOnly(int row);

signals:
    void filesDropped(QStringList const& paths);
    // While a row is dragged: the dragged row `from` and the row under the mouse `to` swap.
    void dragSwap(int from, int to);
    void dragEnded();
    void contextMenuAt(QPoint const& globalPosition);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void endRowDrag();

    int m_pressedRow { -1 };
    QPoint m_pressPosition;
    bool m_rowDrag { false };
};

}
