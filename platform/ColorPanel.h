#pragma once

#include "platform/Color.h"
#include "platform/WeakRef.h"

#include <memory>
#include <vector>

namespace platform {

class ColorWell;
class Window;

// The shared colour panel: a small floating window of colour swatches. A colour well that is
// clicked becomes the active well and brings the panel forward; each swatch picked gives the
// active well its colour. Closing the panel, clicking the active well again or disabling it
// leaves no well active. Main thread.
class ColorPanel {
 public:
  static ColorPanel& shared();
  // Whether the shared panel has been made (asking does not make it).
  static bool sharedExists();
  // A new world starts without the panel (its window would outlive the world's window list).
  static void resetForTesting();

  // The swatches, left to right, then top to bottom.
  static const std::vector<Color>& swatches();
  static constexpr int kColumns = 6;
  static constexpr double kSwatchSide = 28;
  static constexpr double kGap = 6;

  // `well` becomes the active well (the one before stops being it) and the panel comes forward.
  void activate(ColorWell& well);
  // When `well` is the active one, no well is active any more; the panel stays.
  void deactivate(const ColorWell& well);
  ColorWell* activeWell() const { return active_.get(); }

  // A swatch picked: the active well takes the colour. Nothing without an active well.
  void pick(Color color);

  Window& window();
  bool isVisible() const;
  void close();

  ~ColorPanel();

 private:
  ColorPanel();
  class PanelWindow;
  class SwatchView;

  std::unique_ptr<PanelWindow> window_;
  WeakRef<ColorWell> active_;
};

}  // namespace platform
