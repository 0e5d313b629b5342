#pragma once

#include "platform/Icon.h"

#include <optional>

// The mail feature's own glyph, as the icon picker offers it under "mail.default": the mail
// controller's mark (count none, light, not coloured). Until the controller draws a mark of its
// own, this is the envelope it shows in the menu bar for that choice.
std::optional<platform::Icon> settingsMailGlyph();
