#pragma once

#include "platform/Image.h"

#include <string>

// The icon of the application installed under `bundleID`, 32 by 32 points; empty when no such
// application is installed.
platform::ImageRef quickSearchAppIcon(const std::string& bundleID);
