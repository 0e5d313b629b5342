#pragma once

#include "platform/Geometry.h"

#include <optional>

namespace platform {
class StatusButton;
}

// Where the user sees one of our status buttons, as the console clicks it: the middle of the
// icon the packed cover draws for it while the cover hides the real one, else the middle of
// the button itself. Global points (top-left of the main display, y down); none without a
// button on screen.
std::optional<platform::Point> ownButtonMiddle(const platform::StatusButton* button);
