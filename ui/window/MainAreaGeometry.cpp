#include "ui/window/MainAreaGeometry.h"

#include <algorithm>

namespace zd::ui {

// The window's rules count from the bottom of the tool bar (0 here) to the bottom of the window,
// which lies 20 pixels (the status bar) below this area.
MainAreaGeometry mainAreaGeometry(int width, int height, int splitX, bool searchPanelShown)
{
    int const a = searchPanelShown ? std::max(splitX, kMinimumSplitX) : 0;
    int const windowHeight = height + 20;
    MainAreaGeometry g;
    g.meter = QRect(a + 4, 14, std::max(width - a - 8, 0), 26);
    g.trackList = QRect(a + 4, 42, std::max(width - a - 8, 0), std::max(windowHeight - 67, 0));
    if (searchPanelShown) {
        g.splitterZone = QRect(a - 2, 8, 5, std::max(windowHeight - 25 - 8, 0));
        g.searchPanel = QRect(4, 8, std::max(a - 8, 0), std::max(windowHeight - 33, 0));
    }
    return g;
}

}
