#pragma once

#include <vector>

namespace platform {

class View;
class Window;

// The order in which Tab walks a window's controls: every shown view under `root` that Tab
// stops at (text and lists; neither buttons nor disabled controls), in reading order (rows from the top, each row left
// to right). A view that takes the keyboard holds it for its whole subtree, so its subviews
// are not listed apart.
class KeyViewLoop {
 public:
  // Tab (forward) or Shift-Tab in `window`: moves the focus along the loop, wrapping at the
  // ends; answers whether it moved.
  static bool select(Window& window, bool forward);
  static std::vector<View*> of(View& root);
  // The view Tab (forward) or Shift-Tab reaches from `current`, wrapping at either end; the
  // first (or last) one when `current` is not in the loop; null when the loop is empty.
  static View* step(const std::vector<View*>& loop, const View* current, bool forward);
};

}  // namespace platform
