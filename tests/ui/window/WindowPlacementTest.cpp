/*
 * Checks that placeOnScreen keeps a saved window place that lies on one of two side-by-side
 * screens, moves one that lies off every screen onto a screen, and shrinks one larger than the
 * screen it touches to that screen's size.
 */
#include "ui/window/WindowPlacement.h"

#include <gtest/gtest.h>

using zd::ui::placeOnScreen;

TEST(WindowPlacement, ASavedPlaceOffEveryScreenIsMovedOntoOne)
{
    QList<QRect> const screens = { QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080) };
    struct Case {
        char const* what;
        QRect saved;
        QRect placed;
    };
    // For the case hanging out of the second screen, which spans x 1280 to 3199 and y 0 to 1079,
    // the expected right edge is 3200, so x = 3200 - 800 = 2400, and the bottom edge is 1080, so y
    // = 1080 - 600 = 480.
    Case const cases[] = {
        { "on the first screen", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600) },
        { "on the second screen", QRect(1400, 50, 800, 600), QRect(1400, 50, 800, 600) },
        { "far left of every screen", QRect(-5000, 100, 800, 600), QRect(0, 100, 800, 600) },
        { "below the screens", QRect(100, 3000, 800, 600), QRect(100, 200, 800, 600) },
        { "mostly on the second, hanging out", QRect(2800, 700, 800, 600), QRect(2400, 480, 800, 600) },
        { "larger than any screen it touches", QRect(-10, -10, 1500, 900), QRect(0, 0, 1280, 800) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeOnScreen(c.saved, screens), c.placed);
    }
    // With no screens at all, the saved place is expected back unchanged.
    EXPECT_EQ(placeOnScreen(QRect(-5000, 0, 10, 10), {}), QRect(-5000, 0, 10, 10));
}
