#pragma once

#include "platform/Color.h"
#include "platform/Image.h"

#include <string>

// A system symbol painted in one colour on a clear square of `size` points: the symbol at
// 0.85 x size fills the square and only its own pixels take the colour. Not a template, so
// it keeps its colour wherever it is drawn. Empty when the system has no such symbol.
platform::ImageRef tintedSymbolImage(const std::string& name, double size, platform::Color color);
