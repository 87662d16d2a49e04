#pragma once

#include <QList>
#include <QRect>

namespace zd::ui {

// The areas of the attached screens that windows may use.
QList<QRect> availableScreenAreas();

// A saved window rectangle moved (and shrunk if need be) so that it lies on a screen: onto the
// screen it overlaps most, else onto the first one. A rectangle already on a screen stays.
QRect placeOnScreen(QRect wanted, QList<QRect> const& screens);

}
