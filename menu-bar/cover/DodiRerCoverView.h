#pragma once

#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "platform/View.h"

#include <functional>
#include <optional>

// The content of a cover panel: shows the cover picture in its layer, fades it out at the foot
// through a one-pixel-column mask, and reports a person's presses and releases in global screen
// points (AppKit space) with a right-click flag. Clicks the program replayed onto the bar pass
// it by; nothing is handed on to standard handling.
class DodiRerCoverView : public platform::View {
 public:
  using MouseHandler = std::function<void(platform::Point point, bool rightClick)>;

  explicit DodiRerCoverView(const platform::Rect& frame = {});

  MouseHandler onMouseDown;
  MouseHandler onMouseUp;
  // Absent means no mask; whoever changes it calls updateFootMask() afterwards.
  std::optional<DodiRerGlyphBoxes::FootFade> footFade;
  // Pixel rows of the mask last built; 0 when there is none.
  int footMaskRows = 0;

  // Makes the layer's mask agree with footFade and the view's height; rebuilt only when the
  // rounded row count changes or it is missing.
  void updateFootMask();

  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
  void mouseDown(const platform::Event& event) override;
  void rightMouseDown(const platform::Event& event) override;
  void mouseUp(const platform::Event& event) override;
  void rightMouseUp(const platform::Event& event) override;

 protected:
  void didResize(platform::Size oldSize) override;

 private:
  void report(const platform::Event& event, const MouseHandler& handler, bool rightClick);
};
