#include "platform/ColorPanel.h"

#include "platform/Canvas.h"
#include "platform/ColorWell.h"
#include "platform/Screen.h"
#include "platform/View.h"
#include "platform/Window.h"

#include <cmath>

namespace platform {
namespace {

ColorPanel*& sharedPanel() {
  static ColorPanel* panel = nullptr;
  return panel;
}

int rowsOfSwatches() {
  const int count = static_cast<int>(ColorPanel::swatches().size());
  return (count + ColorPanel::kColumns - 1) / ColorPanel::kColumns;
}

Size swatchGridSize() {
  const double step = ColorPanel::kSwatchSide + ColorPanel::kGap;
  return Size{ColorPanel::kColumns * step + ColorPanel::kGap, rowsOfSwatches() * step + ColorPanel::kGap};
}

}  // namespace

class ColorPanel::PanelWindow final : public Panel, public WindowDelegate {
 public:
  explicit PanelWindow(ColorPanel& owner)
      : Panel(Rect::make(0, 0, swatchGridSize().width, swatchGridSize().height + Window::kTitleBarHeight),
              WindowStyle::titled | WindowStyle::closable),
        owner_(owner) {
    setDelegate(this);
  }
  bool canBecomeKey() const override { return true; }
  void windowWillClose(Window&) override {
    if (ColorWell* well = owner_.activeWell()) owner_.deactivate(*well);
  }

 private:
  ColorPanel& owner_;
};

// The swatches in a grid from the top-left corner; a click picks the one under it.
class ColorPanel::SwatchView final : public View {
 public:
  explicit SwatchView(ColorPanel& owner) : owner_(owner) {
    setFrame(Rect::make(0, 0, swatchGridSize().width, swatchGridSize().height));
  }
  bool isFlipped() const override { return true; }

  void mouseDown(const Event& event) override {
    const Point at = convertFromWindow(event.locationInWindow);
    const double step = kSwatchSide + kGap;
    const double x = at.x - kGap;
    const double y = at.y - kGap;
    if (x < 0 || y < 0) return;
    // The gaps between swatches pick nothing.
    if (std::fmod(x, step) >= kSwatchSide || std::fmod(y, step) >= kSwatchSide) return;
    const int column = static_cast<int>(x / step);
    const int row = static_cast<int>(y / step);
    if (column >= kColumns) return;
    const auto index = static_cast<std::size_t>(row * kColumns + column);
    if (index < swatches().size()) owner_.pick(swatches()[index]);
  }

 protected:
  void draw(Canvas& canvas) override {
    canvas.fillRect(bounds(), Color::rgb(236, 236, 236));
    const double step = kSwatchSide + kGap;
    for (std::size_t i = 0; i < swatches().size(); ++i) {
      const int column = static_cast<int>(i) % kColumns;
      const int row = static_cast<int>(i) / kColumns;
      const Rect box = Rect::make(kGap + column * step, kGap + row * step, kSwatchSide, kSwatchSide);
      canvas.fillRoundedRect(box, 4, swatches()[i]);
      canvas.strokeRoundedRect(box, 4, Color::black(0.15));
    }
  }

 private:
  ColorPanel& owner_;
};

ColorPanel& ColorPanel::shared() {
  ColorPanel*& panel = sharedPanel();
  if (!panel) panel = new ColorPanel();  // lives as long as the program, as the system's does
  return *panel;
}

bool ColorPanel::sharedExists() { return sharedPanel() != nullptr; }

void ColorPanel::resetForTesting() {
  delete sharedPanel();
  sharedPanel() = nullptr;
}

const std::vector<Color>& ColorPanel::swatches() {
  static const std::vector<Color> colors = {
      Color::rgb(255, 59, 48),   Color::rgb(255, 149, 0),   Color::rgb(255, 204, 0),   Color::rgb(52, 199, 89),
      Color::rgb(0, 199, 190),   Color::rgb(48, 176, 199),  Color::rgb(50, 173, 230),  Color::rgb(0, 122, 255),
      Color::rgb(88, 86, 214),   Color::rgb(175, 82, 222),  Color::rgb(255, 45, 85),   Color::rgb(162, 132, 94),
      Color::rgb(255, 255, 255), Color::rgb(209, 209, 214), Color::rgb(142, 142, 147), Color::rgb(99, 99, 102),
      Color::rgb(58, 58, 60),    Color::rgb(0, 0, 0),
  };
  return colors;
}

ColorPanel::ColorPanel() : window_(std::make_unique<PanelWindow>(*this)) {
  window_->setTitle("Colors");
  window_->setFloatingPanel(true);
  // Picking a colour leaves the keyboard with the window being edited.
  window_->setBecomesKeyOnlyIfNeeded(true);
  window_->setHidesOnDeactivate(true);
  window_->setContentView(std::make_unique<SwatchView>(*this));
}

ColorPanel::~ColorPanel() = default;

void ColorPanel::activate(ColorWell& well) {
  ColorWell* before = active_.get();
  active_ = &well;
  if (before && before != &well) before->setNeedsDisplay();
  well.setNeedsDisplay();
  if (!window_->isVisible()) {
    // Where the system first puts it: the top right of the main screen's visible area.
    if (const auto screen = Screens::main()) {
      const Rect visible = screen->visibleFrame;
      const Rect frame = window_->frame();
      window_->setFrameOrigin(Point{visible.maxX() - frame.width() - 20, visible.maxY() - frame.height() - 20});
    }
  }
  window_->orderFront();
}

void ColorPanel::deactivate(const ColorWell& well) {
  if (active_.get() != &well) return;
  active_ = nullptr;
  const_cast<ColorWell&>(well).setNeedsDisplay();
}

void ColorPanel::pick(Color color) {
  if (ColorWell* well = active_.get()) well->takeColorFromPanel(color);
}

Window& ColorPanel::window() { return *window_; }

bool ColorPanel::isVisible() const { return window_->isVisible(); }

void ColorPanel::close() { window_->close(); }

}  // namespace platform
