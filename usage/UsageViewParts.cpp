/*
 * Builds labels, caption strings and rounded widths for views; each call works from its arguments
 * alone and keeps no state.
 */
#include "usage/UsageViewParts.h"

#include "platform/View.h"

#include <cmath>

namespace usage::UsageViewParts {

std::unique_ptr<platform::TextField> styledLabel(std::string text, platform::Font font, platform::NamedColor color,
                                                 platform::TextAlignment alignment) {
  auto field = platform::TextField::label(std::move(text));
  field->setFont(font);
  field->setTextColor(color);
  field->setAlignment(alignment);
  return field;
}

std::vector<std::string> trendCaptionParts(const UsageHistoryModel& history) {
  std::vector<std::string> parts;
  // Either text may be absent and is then skipped, so the result holds zero, one or two parts. A
  // lone part can be the "Now" one.
  if (history.weeklyThenText) parts.push_back(*history.weeklyThenText);
  if (history.weeklyNowText) parts.push_back("Now \u00B7 " + *history.weeklyNowText);
  return parts;
}

double ceilWidth(const platform::View& view) { return std::ceil(view.intrinsicContentSize().width); }

}  // namespace usage::UsageViewParts
