#include "search/QuickSearchSectionHeaderCell.h"

#include "app/TextCase.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

namespace {
const platform::Font kHeaderFont{11, platform::FontWeight::semibold};
constexpr double kBottomInset = 4;
}  // namespace

std::string QuickSearchSectionHeaderCell::drawnText() const { return TextCase::upper(titleText); }

void QuickSearchSectionHeaderCell::draw(platform::Canvas& canvas) {
  // The text's line box sits 4 pt above the cell's bottom edge.
  canvas.drawTextAt(drawnText(), platform::Point{leftPad, kBottomInset}, kHeaderFont,
                    platform::Appearance::resolve(platform::NamedColor::secondaryLabel, effectiveAppearance()));
}

std::string QuickSearchSectionHeaderCell::describe() const { return "QuickSearchHeader \"" + drawnText() + "\""; }
