#pragma once

namespace platform {
class Menu;
class MenuItem;
}  // namespace platform

// A custom menu row that lights up under the keyboard's highlight as well as under the
// pointer; menus that host such rows drive the flag from their will-highlight hook.
class KeyHighlightableMenuRow {
 public:
  virtual ~KeyHighlightableMenuRow() = default;
  [[nodiscard]] virtual bool keyHighlighted() const = 0;
  virtual void setKeyHighlighted(bool highlighted) = 0;
};

// Clears the flag on every row of `menu`, then sets it on the highlighted item's row (when
// there is one and its view is such a row).
void updateMenuKeyHighlight(platform::MenuItem* highlighted, platform::Menu& menu);
