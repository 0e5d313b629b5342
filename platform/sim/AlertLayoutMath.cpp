/*
 * Works out an alert's size and the places of its parts by plain arithmetic on numbers the caller
 * has measured, with no state kept between calls. A caller gets button widths from buttonWidth(),
 * feeds them to width(), measures the texts at that width less both margins, and hands the heights
 * to layOut(). There stacksButtons() picks the arrangement and buttonsHeight() its height, which
 * must be known before the texts can be bounded. flushRightRow() stands apart and serves panels,
 * not alerts.
 */
#include "platform/sim/AlertLayoutMath.h"

#include <algorithm>

namespace sim::AlertLayoutMath {

// The 12 points are padding for both sides together: a 70-point title gives 82, a 60-point one is
// raised from 72 to 80.
double buttonWidth(double intrinsicWidth) { return std::max(kMinimumButtonWidth, intrinsicWidth + 12); }

double width(const std::vector<double>& buttonWidths, double accessoryWidth, double widest) {
  const double widestButton = buttonWidths.empty() ? 0 : *std::ranges::max_element(buttonWidths);
  const double wanted = std::max({kMinimumWidth, widestButton + 2 * kMargin, accessoryWidth + 2 * kMargin});
  // The minimum is applied last, so it wins over `widest`. A 300-point button wants 340; with
  // `widest` at 320 the result is 320, with `widest` at 200 it is 260.
  return std::max(kMinimumWidth, std::min(wanted, widest));
}

bool stacksButtons(double column, const std::vector<double>& buttonWidths) {
  if (buttonWidths.size() >= 3) return true;
  if (buttonWidths.size() < 2) return false;
  // In the narrowest alert the column is 220, so each half is (220 - 12) / 2 = 104; a button of
  // exactly 104 still fits.
  const double half = (column - kButtonSpacing) / 2;
  return std::ranges::any_of(buttonWidths, [&](double width) { return width > half; });
}

namespace {

double buttonsHeight(std::size_t count, bool stacked) {
  // The count is unsigned, so without this return a stacked count of zero would make `count - 1`
  // wrap to a huge number.
  if (count == 0) return 0;
  if (!stacked) return kButtonHeight;
  return static_cast<double>(count) * kButtonHeight + static_cast<double>(count - 1) * kStackSpacing;
}

}  // namespace

Frames layOut(double width, double messageHeight, double informativeHeight, platform::Size accessory,
              const std::vector<double>& buttonWidths, double tallest) {
  Frames frames;
  const double column = width - 2 * kMargin;
  frames.buttonsStacked = stacksButtons(column, buttonWidths);
  const double buttons = buttonsHeight(buttonWidths.size(), frames.buttonsStacked);
  bool hasInformative = informativeHeight > 0;
  const bool hasAccessory = accessory.width > 0 && accessory.height > 0;
  // Everything but the texts. It must add up the same parts as `height` below, or the bound and
  // the real height drift apart.
  const double rest = kMargin + kIconSide + kIconGap + (hasAccessory ? kAccessoryGap + accessory.height : 0) +
                      kButtonsGap + buttons + kMargin;
  const double texts = messageHeight + (hasInformative ? kTextGap + informativeHeight : 0);
  if (rest + texts > tallest) {
    frames.textsScroll = true;
    // Scrolled, the message area stands for both texts. The 60-point floor may push the alert past
    // `tallest`, and the outer minimum stops that floor from exceeding what short texts need.
    messageHeight = std::min(texts, std::max(kMinimumScrolledHeight, tallest - rest));
    hasInformative = false;
  }
  double height = kMargin + kIconSide + kIconGap + messageHeight;
  if (hasInformative) height += kTextGap + informativeHeight;
  if (hasAccessory) height += kAccessoryGap + accessory.height;
  height += kButtonsGap + buttons + kMargin;
  frames.content = platform::Size{width, height};

  // Since y points up, `top` starts under the upper margin and is lowered past each part, in the
  // order in which `height` was summed.
  double top = height - kMargin;
  frames.icon = platform::Rect::make((width - kIconSide) / 2, top - kIconSide, kIconSide, kIconSide);
  top -= kIconSide + kIconGap;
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
    frames.accessory = platform::Rect::make(std::max(kMargin, (width - accessory.width) / 2), top - accessory.height,
                                            accessory.width, accessory.height);
  }
  if (frames.buttonsStacked) {
    // The default's frame comes first and highest. Three buttons take 3 * 21 + 2 * 8 = 79 points,
    // so y runs 78, 49, 20 and the last rests on the margin.
    double y = kMargin + buttons - kButtonHeight;
    for (std::size_t i = 0; i < buttonWidths.size(); ++i) {
      frames.buttons.push_back(platform::Rect::make(kMargin, y, column, kButtonHeight));
      y -= kButtonHeight + kStackSpacing;
    }
  } else if (buttonWidths.size() == 2) {
    const double half = (column - kButtonSpacing) / 2;
    // The default is pushed first though it stands on the right, because the frames follow the
    // order of `buttonWidths`, not of position.
    frames.buttons.push_back(platform::Rect::make(kMargin + half + kButtonSpacing, kMargin, half, kButtonHeight));
    frames.buttons.push_back(platform::Rect::make(kMargin, kMargin, half, kButtonHeight));
  } else if (buttonWidths.size() == 1) {
    frames.buttons.push_back(platform::Rect::make(kMargin, kMargin, column, kButtonHeight));
  }
  return frames;
}

std::vector<platform::Rect> flushRightRow(double width, const std::vector<double>& buttonWidths) {
  std::vector<platform::Rect> row;
  // `right` is the right edge of the next button, moved left by a button and a gap each time. The
  // row isn't checked against the panel's left edge.
  double right = width - kMargin;
  for (const double buttonWidth : buttonWidths) {
    row.push_back(platform::Rect::make(right - buttonWidth, kMargin, buttonWidth, kButtonHeight));
    right -= buttonWidth + kButtonSpacing;
  }
  return row;
}

}  // namespace sim::AlertLayoutMath
