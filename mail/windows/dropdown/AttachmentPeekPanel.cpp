#include "mail/windows/dropdown/AttachmentPeekPanel.h"

#include "platform/QuickLookPreviewView.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"

#include <algorithm>

namespace mail {

AttachmentPeekPanel::AttachmentPeekPanel() {
  const platform::Rect frame = platform::Rect::make(0, 0, kWidth, kHeight);
  panel = std::make_unique<platform::Panel>(
      frame, platform::WindowStyle::titled | platform::WindowStyle::closable | platform::WindowStyle::resizable);
  panel->setFloatingPanel(true);
  panel->setLevel(platform::WindowLevel::floating);
  panel->setHidesOnDeactivate(false);
  panel->setReleasedWhenClosed(false);
  auto view = std::make_unique<platform::QuickLookPreviewView>(frame);
  preview = view.get();
  panel->setContentView(std::move(view));
}

AttachmentPeekPanel::~AttachmentPeekPanel() = default;

void AttachmentPeekPanel::show(const std::string& path, platform::Point near, std::optional<platform::Rect> avoiding) {
  const std::size_t slash = path.find_last_of('/');
  panel->setTitle(slash == std::string::npos ? path : path.substr(slash + 1));
  preview->setPreviewItem(path);
  preview->refreshPreviewItem();
  position(near, avoiding);
  platform::SharedApplication::activateIgnoringOtherApps();
  panel->makeKeyAndOrderFront();
}

std::optional<platform::Point> AttachmentPeekPanel::origin(platform::Point near, std::optional<platform::Rect> avoiding,
                                                           platform::Size size,
                                                           const std::vector<platform::Screen>& screens,
                                                           const std::optional<platform::Screen>& mainScreen) {
  std::optional<platform::Rect> visible;
  for (const platform::Screen& screen : screens) {
    // Rect::contains counts the right and top edges as outside.
    if (screen.frame.contains(near)) {
      visible = screen.visibleFrame;
      break;
    }
  }
  if (!visible && mainScreen) visible = mainScreen->visibleFrame;
  if (!visible) return std::nullopt;
  const double anchor = avoiding ? avoiding->minX() : near.x;
  double x = anchor - kGap - size.width;
  x = std::max(x, visible->minX() + kMargin);
  x = std::min(x, visible->maxX() - size.width - kMargin);
  double y = near.y - size.height + kAbovePointer;
  y = std::max(y, visible->minY() + kMargin);
  y = std::min(y, visible->maxY() - size.height - kMargin);
  return platform::Point{x, y};
}

void AttachmentPeekPanel::position(platform::Point near, std::optional<platform::Rect> avoiding) {
  const platform::Size size = panel->frame().size;
  const auto placed = origin(near, avoiding, size, platform::Screens::all(), platform::Screens::main());
  if (!placed) {
    panel->setFrame(platform::Rect::make(-size.width / 2, -size.height / 2, size.width, size.height), false);
    return;
  }
  panel->setFrame(platform::Rect::make(placed->x, placed->y, size.width, size.height), false);
}

}  // namespace mail
