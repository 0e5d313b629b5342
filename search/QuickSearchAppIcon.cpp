/*
 * Looks up icons through the workspace, by bundle identifier, path or content type, and passes
 * them all through sizedCopy, so that callers get a picture of their own at one fixed size.
 */
#include "search/QuickSearchAppIcon.h"

#include "platform/Canvas.h"
#include "platform/Workspace.h"

namespace {

constexpr double kSide = 32;
constexpr double kScale = 2;

// A copy of the shared picture at 32 by 32 points; the workspace's own stays untouched.
platform::ImageRef sizedCopy(const platform::ImageRef& icon) {
  // A missing or empty icon becomes null here, so the lookups below need no check of their own.
  if (!icon || icon->isEmpty()) return nullptr;
  // The canvas takes pixels, 32 times 2 or 64 a side, while the drawing below is in points.
  platform::Canvas canvas(static_cast<int>(kSide * kScale), static_cast<int>(kSide * kScale), kScale);
  canvas.drawImage(*icon, platform::Rect::make(0, 0, kSide, kSide));
  return canvas.finish();
}

}  // namespace

platform::ImageRef quickSearchAppIcon(const std::string& bundleID) {
  if (bundleID.empty()) return nullptr;
  const auto location = platform::Workspace::urlForApplication(bundleID);
  if (!location) return nullptr;
  return sizedCopy(platform::Workspace::iconForFile(*location));
}

platform::ImageRef quickSearchAppIconAtPath(const std::string& path) { return sizedCopy(platform::Workspace::iconForFile(path)); }

platform::ImageRef quickSearchFileIcon(const std::string& path) { return quickSearchAppIconAtPath(path); }

platform::ImageRef quickSearchFolderIcon() { return sizedCopy(platform::Workspace::iconForContentType("public.folder")); }
