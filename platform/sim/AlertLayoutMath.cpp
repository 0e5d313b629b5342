#include "platform/sim/AlertLayoutMath.h"

#include <algorithm>
#include <numeric>

namespace sim::AlertLayoutMath {

double buttonWidth(double intrinsicWidth) { return std::max(kMinimumButtonWidth, intrinsicWidth + 12); }

double width(const std::vector<double>& buttonWidths, double accessoryWidth, double widest) {
  const double row = std::accumulate(buttonWidths.begin(), buttonWidths.end(), 0.0) +
                     kButtonSpacing * static_cast<double>(buttonWidths.empty() ? 0 : buttonWidths.size() - 1);
  const double wanted = std::max({kMinimumWidth, row + 2 * kMargin, accessoryWidth + 2 * kMargin});
  return std::max(kMinimumWidth, std::min(wanted, widest));
}

Frames layOut(double width, double messageHeight, double informativeHeight, platform::Size accessory,
              const std::vector<double>& buttonWidths, double tallest) {
  Frames frames;
  const double column = width - 2 * kMargin;
  bool hasInformative = informativeHeight > 0;
  const bool hasAccessory = accessory.width > 0 && accessory.height > 0;
  const double rest = kMargin + (hasAccessory ? kAccessoryGap + accessory.height : 0) + kButtonsGap + kButtonHeight + kMargin;
  const double texts = messageHeight + (hasInformative ? kTextGap + informativeHeight : 0);
  if (rest + texts > tallest) {
    frames.textsScroll = true;
    messageHeight = std::min(texts, std::max(kMinimumScrolledHeight, tallest - rest));
    hasInformative = false;
  }
  double height = kMargin + messageHeight;
  if (hasInformative) height += kTextGap + informativeHeight;
  if (hasAccessory) height += kAccessoryGap + accessory.height;
  height += kButtonsGap + kButtonHeight + kMargin;
  frames.content = platform::Size{width, height};

  double top = height - kMargin;
  frames.message = platform::Rect::make(kMargin, top - messageHeight, column, messageHeight);
  top -= messageHeight;
  if (hasInformative) {
    top -= kTextGap;
    frames.informative = platform::Rect::make(kMargin, top - informativeHeight, column, informativeHeight);
    top -= informativeHeight;
  } else {
    frames.informative = platform::Rect::make(kMargin, top, column, 0);
  }
  if (hasAccessory) {
    top -= kAccessoryGap;
    frames.accessory = platform::Rect::make(kMargin, top - accessory.height, accessory.width, accessory.height);
  }
  double right = width - kMargin;
  for (const double buttonWidth : buttonWidths) {
    frames.buttons.push_back(platform::Rect::make(right - buttonWidth, kMargin, buttonWidth, kButtonHeight));
    right -= buttonWidth + kButtonSpacing;
  }
  return frames;
}

}  // namespace sim::AlertLayoutMath
