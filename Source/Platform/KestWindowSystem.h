#pragma once

// What the window system can show, where Qt does not say.

#include <optional>

// Whether the window system blends translucent top-level windows with what lies below
// them. On X11 that takes a compositing manager: without one the transparent parts of
// a window show black. The other platforms always blend. Asked afresh each time, as a
// compositing manager may start or stop while the program runs.
bool IsWindowTranslucencyAvailable();

// Makes IsWindowTranslucencyAvailable answer Value; none asks the window system again.
// For tests of both behaviours on one display.
void SetWindowTranslucencyOverride(std::optional<bool> Value);
