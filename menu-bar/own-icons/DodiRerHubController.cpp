/*
 * Puts one status item on the menu bar whose button hands its clicks to a settable callback, and
 * words the settings texts about icons hidden by the notch or standing left of the separator. The
 * constructor wires the button to `buttonClicked`, which runs whatever `onButtonClick` holds at
 * that moment, and the destructor takes the item off the bar. The counting and text functions work
 * from their arguments alone and share no state with the class.
 */
#include "menu-bar/own-icons/DodiRerHubController.h"

#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "app/TextCase.h"
#include "app/UnicodeText.h"
#include "platform/Menu.h"
#include "platform/RunLoop.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

#include <string_view>

namespace {

// The hub glyph stands as tall as the folder symbol beside it.
constexpr double kFallbackGlyphHeight = 14;

double hubGlyphHeight() {
  const auto metrics = StatusIconGlyph::referenceMetrics("folder", 15);
  return metrics ? metrics->inkHeight : kFallbackGlyphHeight;
}

// Three names give "A, B and C". With two, the loop runs once and adds no comma, which gives "A
// and B".
std::string joinedNames(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  if (names.size() == 1) return names.front();
  std::string joined;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += names[i];
  }
  return joined + " and " + names.back();
}

}  // namespace

DodiRerHubController::DodiRerHubController() {
  platform::assertMainThread("DodiRerHubController");
  statusItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem->setAutosaveName(StatusItemPositions::liveName("Tarnfold.hub"));
  if (auto* button = statusItem->button()) {
    button->setImage(StatusIconGlyph::hubIcon(hubGlyphHeight()));
    button->setToolTip("Quorvel");
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    // The action captures a bare `this`, so it is valid only while the controller lives at this
    // address.
    button->setAction([this](const platform::Event&) { buttonClicked(); });
  }
}

void DodiRerHubController::buttonClicked() {
  platform::assertMainThread("DodiRerHubController::buttonClicked");
  // Until a callback is assigned, a click does nothing.
  if (onButtonClick) onButtonClick();
}

DodiRerHubController::~DodiRerHubController() {
  if (statusItem) platform::StatusBar::system().removeStatusItem(*statusItem);
}

DodiRerOverflowStatus dodiRerOverflow(const std::vector<double>& itemMidXs, bool notched, double notchRightEdge,
                                      double margin) {
  if (!notched) return {};
  int hidden = 0;
  // With the notch ending at 800 and a margin of 10, middles at 790 and 810 count and one at 811
  // does not, so the result is 2.
  for (double midX : itemMidXs) hidden += midX <= notchRightEdge + margin ? 1 : 0;
  return {true, hidden};
}

std::string overflowSuggestionText(int hiddenCount) {
  if (hiddenCount < 1) return "";
  if (hiddenCount == 1) return "1 menu-bar icon is hidden behind the notch.";
  return std::to_string(hiddenCount) + " menu-bar icons are hidden behind the notch.";
}

std::string hubPlacementStatusText(const HubPlacementStatus& status) {
  switch (status.kind) {
    case HubPlacementStatus::Kind::clear:
      return "All Quorvel icons sit right of the │ - “Hide” will tuck other apps’ icons.";
    case HubPlacementStatus::Kind::unreadable:
      return "";
    case HubPlacementStatus::Kind::blocked: {
      const bool one = status.names.size() == 1;
      const std::string names = joinedNames(status.names);
      // The first character as the reader sees it, so an accented or composed letter is
      // capitalised whole.
      const std::string first = UnicodeText::characterPrefix(names, 1);
      // The rest is cut by the byte length of the original first character, because its upper-case
      // form may take a different number of bytes.
      const std::string sentenceStart = TextCase::upper(first) + std::string(std::string_view(names).substr(first.size()));
      return sentenceStart + " " + (one ? "is" : "are") + " left of the │ - ⌘-drag " + (one ? "it" : "them") +
             " right so “Hide” works.";
    }
  }
  return "";
}
