#pragma once

#include "platform/Color.h"
#include "platform/Image.h"

#include <string>

// The named symbol (or `fallback` when the system has no such symbol) at 17 points, semibold,
// filled with `color` over its own shape at its own size; not a template. Empty when neither
// symbol exists.
platform::ImageRef quickSearchColoredSymbol(const std::string& name, platform::Color color, const std::string& fallback);
