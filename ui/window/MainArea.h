#pragma once

#include "ui/window/MainAreaGeometry.h"

#include <QWidget>

namespace zd::ui {

// The client area of the main window: the search panel on the left, the splitter, and the
// capacity meter above the track list on the right, placed by the window's layout rules on every
// resize. Dragging the splitter shows a bar that follows the mouse; on release the panel takes
// the new width, never less than 255 pixels.
class MainArea : public QWidget {
    Q_OBJECT
public:
    MainArea(QWidget* searchPanel, QWidget* meter, QWidget* trackList, QWidget* parent = nullptr);

    void setSearchPanelShown(bool shown);
    bool searchPanelShown() const { return m_panelShown; }
    void setSplitX(int x);
    int splitX() const { return m_splitX; }

signals:
    void splitMoved(int x);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();
    void moveBar(int x);

    QWidget* m_panel;
    QWidget* m_meter;
    QWidget* m_list;
    QWidget* m_bar; // the splitter bar shown while dragging
    int m_splitX { kMinimumSplitX };
    bool m_panelShown { true };
    bool m_dragging { false };
};

}
