#pragma once

#include "platform/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Panel;
class TextField;
class Window;
}  // namespace platform

// The small panel that names the hovered cell of a strip, hung just under the strip. It is
// made hidden and shown, moved or taken down on every hover change, without delay.
class IconTooltip {
 public:
  static constexpr double kFontSize = 11;
  static constexpr int kLevel = 102;  // one above the strip panel

  IconTooltip();
  ~IconTooltip();
  IconTooltip(const IconTooltip&) = delete;
  IconTooltip& operator=(const IconTooltip&) = delete;

  [[nodiscard]] platform::Panel& panel() const { return *panel_; }
  [[nodiscard]] platform::TextField& label() const { return *label_; }

  // The routine both strip hosts share. With a rectangle, a non-empty name and a strip panel:
  // makes the tooltip when there is none, names the cell and hangs the tooltip 4 pt under the
  // strip, centred under the cell and kept 4 pt inside the visible frame. Otherwise it takes
  // the tooltip down and keeps it for the next hover.
  static void update(std::unique_ptr<IconTooltip>& tooltip, const platform::Window* strip,
                     std::optional<platform::Rect> iconScreenRect, const std::optional<std::string>& name);

 private:
  std::unique_ptr<platform::Panel> panel_;
  platform::TextField* label_ = nullptr;
};
