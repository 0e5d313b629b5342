#pragma once

#include "platform/Appearance.h"
#include "platform/Image.h"

#include <string>

// The named symbol (or `fallback` when the system has no such symbol) at 17 points, semibold,
// filled with `color` over its own shape at its own size; not a template. The picture draws
// itself wherever it is drawn, so a system colour takes its value in that appearance. Empty
// when neither symbol exists.
platform::ImageRef quickSearchColoredSymbol(const std::string& name, const platform::DynamicColor& color,
                                            const std::string& fallback);
