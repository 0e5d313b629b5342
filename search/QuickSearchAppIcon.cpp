#include "search/QuickSearchAppIcon.h"

#include "platform/Canvas.h"
#include "platform/Workspace.h"

namespace {

constexpr double kSide = 32;
constexpr double kScale = 2;

}  // namespace

platform::ImageRef quickSearchAppIcon(const std::string& bundleID) {
  if (bundleID.empty()) return nullptr;
  const auto location = platform::Workspace::urlForApplication(bundleID);
  if (!location) return nullptr;
  const platform::ImageRef icon = platform::Workspace::iconForFile(*location);
  if (!icon || icon->isEmpty()) return nullptr;
  platform::Canvas canvas(static_cast<int>(kSide * kScale), static_cast<int>(kSide * kScale), kScale);
  canvas.drawImage(*icon, platform::Rect::make(0, 0, kSide, kSide));
  return canvas.finish();
}
