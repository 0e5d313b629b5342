#include "settings/SettingsCardMath.h"

#include <algorithm>
#include <cmath>

namespace SettingsCardMath {

std::vector<Hairline> hairlines(const std::vector<double>& rowMaxYs, double cardWidth) {
  std::vector<Hairline> lines;
  if (rowMaxYs.size() < 2) return lines;
  const double right = cardWidth - kSurfaceInset;
  for (std::size_t i = 0; i + 1 < rowMaxYs.size(); ++i) {
    const double y = std::round(rowMaxYs[i]) + 0.25;
    lines.push_back({{kRowInsetX, y}, {right, y}});
  }
  return lines;
}

double chipWidth(double tokenWidth) { return std::max(28.0, std::ceil(tokenWidth) + 16); }

platform::Rect inputTextRect(const platform::Rect& frame, std::optional<double> fontHeight) {
  const double h = fontHeight ? std::ceil(*fontHeight) : 15;
  const double midY = frame.origin.y + frame.size.height / 2;
  return platform::Rect::make(frame.origin.x + 8, std::round(midY - h / 2), std::max(0.0, frame.size.width - 16), h);
}

WellLook wellLook(bool dark, bool editing) {
  WellLook look;
  look.fillsWithTextBackground = !dark;
  look.fill = platform::Color::white(0.09);
  if (editing) {
    look.strokesWithAccent = true;
    look.strokeWidth = 2;
  } else {
    look.stroke = dark ? platform::Color::white(0.22) : platform::Color::black(0.20);
    look.strokeWidth = 1;
  }
  return look;
}

}  // namespace SettingsCardMath
