#pragma once

#include "platform/Color.h"
#include "platform/TextField.h"
#include "usage/UsageHistoryModel.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
}

// Small pieces the usage popover and the history window build their views from.
namespace usage::UsageViewParts {

std::unique_ptr<platform::TextField> styledLabel(std::string text, platform::Font font, platform::NamedColor color,
                                                 platform::TextAlignment alignment = platform::TextAlignment::natural);

// The weekly trend caption's parts, in order: the reading at the start of the span, then now's.
std::vector<std::string> trendCaptionParts(const UsageHistoryModel& history);

// The view's natural width, rounded up to whole points.
double ceilWidth(const platform::View& view);

// Takes every view of the list out of its superview and empties the list.
template <typename T>
void removeAll(std::vector<T*>& views) {
  for (T* view : views) (void)view->removeFromSuperview();
  views.clear();
}

}  // namespace usage::UsageViewParts
