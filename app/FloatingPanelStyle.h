#pragma once

namespace platform {
class Panel;
}

// The keyboard panels' shared window style: a floating, non-hiding, shadowed panel with a clear
// background that joins every Space and stays out of window cycling.
namespace FloatingPanelStyle {
void apply(platform::Panel& panel, bool movableByWindowBackground);
}
