#pragma once

#include "platform/Appearance.h"
#include "platform/View.h"
#include "usage/UsageCardModel.h"

#include <memory>
#include <optional>
#include <string>

class PopoverTooltip;

namespace platform {
class ImageView;
class TextField;
}  // namespace platform

namespace usage {

// One card of the usage popover: a faintly tinted rounded body with a progress ring (or the
// model's symbol), the big number, the label and the caption lines, and an "EST" capsule for
// estimates. Flipped. Hovering asks the popover's shared tooltip for the card's text.
class UsageCardView : public platform::View {
 public:
  explicit UsageCardView(const platform::Rect& frame = {});

  void configure(const UsageCardModel& model);
  void layout() override;
  bool isFlipped() const override { return true; }
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event& event) override;
  void mouseExited(const platform::Event& event) override;

  // The warning colour of a used percent: none below 60, then yellow, orange from 75, red from 90.
  [[nodiscard]] static std::optional<platform::DynamicColor> severityColor(std::optional<int> percent);
  // The share of the ring the accent arc covers; none draws no arc. Not a number fills it.
  [[nodiscard]] static std::optional<double> ringProgress(double fraction);
  static const platform::DynamicColor& bodyFill();
  static const platform::DynamicColor& bodyStroke();

  void setTooltip(std::weak_ptr<PopoverTooltip> tooltip) { tooltip_ = std::move(tooltip); }
  const std::optional<UsageCardModel>& model() const { return model_; }
  const std::optional<std::string>& tooltipText() const { return tooltipText_; }
  platform::TextField& bigField() const { return *bigField_; }
  platform::TextField& labelField() const { return *labelField_; }
  platform::TextField& captionField() const { return *captionField_; }
  platform::TextField& subCaptionField() const { return *subCaptionField_; }
  platform::ImageView& iconView() const { return *iconView_; }
  // Where the "EST" capsule goes for the current frames; none without an estimate badge.
  [[nodiscard]] std::optional<platform::Rect> badgeRect() const;

 protected:
  void draw(platform::Canvas& canvas) override;

 private:
  bool isTokenCard() const { return model_ && model_->isTokenCount(); }

  platform::TextField* bigField_ = nullptr;
  platform::TextField* labelField_ = nullptr;
  platform::TextField* captionField_ = nullptr;
  platform::TextField* subCaptionField_ = nullptr;
  platform::ImageView* iconView_ = nullptr;
  std::optional<UsageCardModel> model_;
  std::weak_ptr<PopoverTooltip> tooltip_;
  std::optional<std::string> tooltipText_;
};

}  // namespace usage
