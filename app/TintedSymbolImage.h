#pragma once

#include "platform/Appearance.h"
#include "platform/Image.h"

#include <string>

// A system symbol in one colour on a clear square of `size` points: the symbol at 0.85 x size
// fills the square and only its own pixels take the colour. The picture draws itself wherever it
// is drawn, at that display's scale, with a named colour resolved then (the accent as it is at
// that moment). Not a template, so controls do not recolour it. Empty when the system has no
// such symbol.
platform::ImageRef tintedSymbolImage(const std::string& name, double size, const platform::DynamicColor& color);
