#pragma once

#include <QRect>

namespace zd::ui {

// The narrowest the search panel may be made by dragging the splitter.
inline constexpr int kMinimumSplitX = 255;

// Where the parts of the main window's client area go, for an area of `width` x `height`
// below the tool bar and above the status bar, with the splitter at `splitX` when the search
// panel is shown.
struct MainAreaGeometry {
    QRect meter;
    QRect trackList;
    QRect splitterZone; // where pressing the mouse starts a splitter drag (empty when hidden)
    QRect searchPanel;  // empty when hidden
};

MainAreaGeometry mainAreaGeometry(int width, int height, int splitX, bool searchPanelShown);

}
