/*
 * Keeps a saved window rectangle visible. It takes the screen the rectangle overlaps most and,
 * unless the rectangle already fits inside it, shrinks the rectangle to that screen and slides it
 * in.
 */
#include "ui/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace zd::ui {

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

QRect placeOnScreen(QRect wanted, QList<QRect> const& screens)
{
    if (screens.isEmpty() || wanted.isEmpty())
        return wanted;
    QRect best = screens.first();
    // Below zero, so the first screen is kept when nothing overlaps anywhere.
    qint64 bestArea = -1;
    for (QRect const& screen : screens) {
        QRect overlap = screen.intersected(wanted);
        qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (best.contains(wanted))
        return wanted;
    QRect placed(wanted.topLeft(), wanted.size().boundedTo(best.size()));
    // right() is left+width-1, hence the +1: a 0..1919 screen and a width of 800 allow a left of
    // up to 1120.
    placed.moveLeft(std::clamp(placed.left(), best.left(), best.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), best.top(), best.bottom() - placed.height() + 1));
    return placed;
}

}
