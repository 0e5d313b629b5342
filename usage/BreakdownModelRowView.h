#pragma once

#include "platform/View.h"
#include "usage/UsageBreakdownDisplay.h"

#include <memory>
#include <optional>
#include <string>

class PopoverTooltip;

namespace platform {
class TextField;
}

namespace usage {

// One model of the token breakdown: its name, its token count and a thin share bar. Flipped.
class BreakdownModelRowView : public platform::View {
 public:
  explicit BreakdownModelRowView(const platform::Rect& frame = {});

  void configure(const UsageBreakdownModelRow& row);
  bool isFlipped() const override { return true; }
  void layout() override;
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event& event) override;
  void mouseExited(const platform::Event& event) override;

  // The filled width of the bar for the row's share, clamped to the bounds.
  [[nodiscard]] double barWidth() const;

  void setTooltip(std::weak_ptr<PopoverTooltip> tooltip) { tooltip_ = std::move(tooltip); }
  double fraction() const { return fraction_; }
  const std::optional<std::string>& tooltipText() const { return tooltipText_; }
  platform::TextField& labelField() const { return *labelField_; }
  platform::TextField& tokensField() const { return *tokensField_; }

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  platform::TextField* labelField_ = nullptr;
  platform::TextField* tokensField_ = nullptr;
  double fraction_ = 0;
  std::weak_ptr<PopoverTooltip> tooltip_;
  std::optional<std::string> tooltipText_;
};

}  // namespace usage
