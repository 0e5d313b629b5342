#pragma once

#include "platform/Image.h"

#include <string>

// A drawn rounded tile with the symbol, for a System Settings pane without a bundle icon:
// dark grey gradient, faint outline, the symbol in green for the power panes, else light grey.
platform::ImageRef quickSearchSettingsProxyIcon(const std::string& symbol, double size);
