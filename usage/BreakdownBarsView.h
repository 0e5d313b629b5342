#pragma once

#include "platform/View.h"
#include "usage/UsageBreakdownDisplay.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PopoverTooltip;

namespace usage {

// A timeline of token bars, one per bucket, each labelled underneath and with a tooltip of
// its own. Flipped.
class BreakdownBarsView : public platform::View {
 public:
  explicit BreakdownBarsView(const platform::Rect& frame = {}) : View(frame) {}

  // The shared measures of drawing and hit testing.
  struct Geo {
    double baseline = 0;
    double plotHeight = 0;
    double slotWidth = 0;
    double barWidth = 0;
    double topInset = 2;
  };
  // None without width, height or bars.
  [[nodiscard]] std::optional<Geo> geometry() const;
  // The bar's rectangle: empty bars are 2 pt high, others at least 3 pt.
  [[nodiscard]] platform::Rect barRect(std::size_t index, const Geo& geo) const;
  // The bar under x (clamped to the first and last) with its tooltip text and rectangle.
  struct Hover {
    std::size_t index = 0;
    std::string text;
    platform::Rect rect;
  };
  [[nodiscard]] std::optional<Hover> hoverAt(double x) const;

  bool isFlipped() const override { return true; }
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event& event) override { hover(event); }
  void mouseMoved(const platform::Event& event) override { hover(event); }
  void mouseExited(const platform::Event& event) override;

  void setTooltip(std::weak_ptr<PopoverTooltip> tooltip) { tooltip_ = std::move(tooltip); }
  // The owner assigns them and asks for display.
  std::vector<UsageBreakdownDayBar> bars;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  void hover(const platform::Event& event);

  std::weak_ptr<PopoverTooltip> tooltip_;
};

}  // namespace usage
