#pragma once

#include "platform/Image.h"

#include <string>

namespace platform {

// A picture as controls show it: template pictures are masks that take the tint of the
// text around them; `symbolName` tells which catalogue symbol it is (empty for others). The
// template mark is read by controls (image views, buttons, menus, the bar); a view drawing
// `image` itself draws its pixels, black for a catalogue symbol.
struct Icon {
  ImageRef image;
  bool isTemplate = false;
  std::string symbolName;

  // The size in points.
  Size size() const { return image ? image->size() : Size{}; }
  friend bool operator==(const Icon& a, const Icon& b) {
    return a.image == b.image && a.isTemplate == b.isTemplate && a.symbolName == b.symbolName;
  }
};

}  // namespace platform
