#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <optional>
#include <source_location>
#include <string>
#include <vector>

class DodiRerCoverPanel;
class DodiRerCoverView;

// The forms the cover and its families write positions, frames, colours and callers in for the
// diagnostics log. Static functions only.
class LogText {
 public:
  LogText() = delete;

  // A position in its shortest decimal form, whole numbers with ".0" (2 is "2.0").
  [[nodiscard]] static std::string decimalText(double x);
  // "(x, y, w, h)" in the same form.
  [[nodiscard]] static std::string frameText(const platform::Rect& frame);
  // "[r, g, b]"; "?" for none.
  [[nodiscard]] static std::string colourText(const std::optional<std::vector<int>>& rgb);
  // "File.cpp:42", the short form of a caller's location the take-down lines carry.
  [[nodiscard]] static std::string callerSite(const std::source_location& caller);
  // One line on how a copy's picture is scaled, for the copies' diagnostics.
  [[nodiscard]] static std::string scaleNote(const DodiRerCoverPanel& panel, const DodiRerCoverView& view,
                                             const platform::ImageRef& picture);
};
