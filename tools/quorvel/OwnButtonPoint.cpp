#include "tools/quorvel/OwnButtonPoint.h"

#include "app/DodiRerDrawnAnchor.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"

std::optional<platform::Point> ownButtonMiddle(const platform::StatusButton* button) {
  if (!button) return std::nullopt;
  // Under the packed cover a click on the real button's place lands on whatever the cover
  // draws there.
  auto frame = DodiRerDrawnAnchor::drawnRect(button);
  if (!frame) frame = button->frameOnScreen();
  const auto screens = platform::Screens::all();
  if (!frame || screens.empty()) return std::nullopt;
  const platform::Rect global = platform::ScreenSpace::globalFromAppKit(*frame, screens.front().frame.height());
  return platform::Point{global.midX(), global.midY()};
}
