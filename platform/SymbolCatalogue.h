#pragma once

#include "platform/Canvas.h"
#include "platform/Icon.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The system's named symbol pictures. Each is drawn in black on a clear square of its point
// size (plus a little room), as a template. A test can make a name missing, as it would be on
// an older system.
namespace SymbolCatalogue {
std::optional<Icon> symbol(const std::string& name, double pointSize = 14, FontWeight weight = FontWeight::regular,
                           double scale = 2);
// The same symbol as a picture that draws itself: nothing is drawn now, and each display draws
// it at its own scale, as the system's symbol images are. Still black and a template.
std::optional<Icon> picture(const std::string& name, double pointSize = 14, FontWeight weight = FontWeight::regular);
bool has(const std::string& name);
// Every name the catalogue draws, sorted (hidden ones too).
std::vector<std::string> names();
void hideForTesting(const std::string& name);
void resetForTesting();
}  // namespace SymbolCatalogue

}  // namespace platform
