/*
 * Places three given widgets by the pure geometry function on every resize, panel toggle or split
 * change, and runs a splitter drag from mouse events. A press inside the splitter zone grabs the
 * mouse, moves slide a checkered bar, and a release hides it, applies the split and emits it.
 */
#include "ui/window/MainArea.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace zd::ui {

namespace {

// The bar drawn while the splitter is dragged: a grey checker, as a drag outline.
class SplitterBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(Qt::darkGray, Qt::Dense4Pattern));
    }
};

}

MainArea::MainArea(QWidget* searchPanel, QWidget* meter, QWidget* trackList, QWidget* parent)
    : QWidget(parent)
    , m_panel(searchPanel)
    , m_meter(meter)
    , m_list(trackList)
    , m_bar(new SplitterBar(this))
{
    // The area adopts the widgets, so their geometry is in its coordinates.
    for (QWidget* child : { m_panel, m_meter, m_list })
        child->setParent(this);
    m_bar->hide();
    setMouseTracking(true);
}

void MainArea::setSearchPanelShown(bool shown)
{
    m_panelShown = shown;
    relayout();
}

void MainArea::setSplitX(int x)
{
    // A drop near the left edge is raised to the minimum before layout.
    m_splitX = std::max(x, kMinimumSplitX);
    relayout();
}

void MainArea::resizeEvent(QResizeEvent*)
{
    relayout();
}

void MainArea::relayout()
{
    auto g = mainAreaGeometry(width(), height(), m_splitX, m_panelShown);
    m_meter->setGeometry(g.meter);
    m_list->setGeometry(g.trackList);
    // The panel is hidden rather than resized when off, since the geometry then leaves its
    // rectangle empty.
    m_panel->setVisible(m_panelShown);
    if (m_panelShown)
        m_panel->setGeometry(g.searchPanel);
    m_meter->update();
}

void MainArea::mousePressEvent(QMouseEvent* event)
{
    auto g = mainAreaGeometry(width(), height(), m_splitX, m_panelShown);
    if (event->button() != Qt::LeftButton || !m_panelShown || !g.splitterZone.contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Grabbing keeps move and release events coming here even after the pointer leaves the area.
    grabMouse(Qt::SizeHorCursor);
    moveBar(event->position().toPoint().x());
    m_bar->show();
    m_bar->raise();
}

void MainArea::mouseMoveEvent(QMouseEvent* event)
{
    int const x = event->position().toPoint().x();
    if (m_dragging) {
        moveBar(x);
        return;
    }
    auto g = mainAreaGeometry(width(), height(), m_splitX, m_panelShown);
    setCursor(m_panelShown && g.splitterZone.contains(event->position().toPoint()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void MainArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    releaseMouse();
    m_bar->hide();
    setSplitX(event->position().toPoint().x());
    emit splitMoved(m_splitX);
}

void MainArea::moveBar(int x)
{
    auto g = mainAreaGeometry(width(), height(), m_splitX, m_panelShown);
    // The 4-pixel bar is centred on x and clamped to the width: for a 600-pixel area, x=700 clamps
    // to 596 and puts the bar at 594.
    m_bar->setGeometry(std::clamp(x, 0, std::max(width() - 4, 0)) - 2, g.splitterZone.top(), 4, g.splitterZone.height());
}

}
