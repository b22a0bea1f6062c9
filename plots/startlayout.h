#pragma once
// The main window's size when it starts, and the sizes its layout gives the
// plot panes and the Smith chart then (with the layout settings at their
// defaults): what velquor-cli render draws at without --size. A test holds the
// window's layout to them.
#include <QSize>

inline constexpr QSize kStartWindowSize(1235, 611);
inline constexpr QSize kStartS11PaneSize(752, 300);
inline constexpr QSize kStartS21PaneSize(752, 238);
inline constexpr QSize kStartSmithSize(300, 542);

// A pane's start size: pane 1 is S11, any other S21.
inline constexpr QSize StartPaneSize(int pane)
{
    return pane == 1 ? kStartS11PaneSize : kStartS21PaneSize;
}
