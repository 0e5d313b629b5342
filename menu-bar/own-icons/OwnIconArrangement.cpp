// What the application's arrangement of our own icons asks of the bar.

#include "menu-bar/own-icons/OwnIconArrangement.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"

#include <algorithm>
#include <utility>

namespace {

// In seconds. The log line in rehomeRunStarts spells this number out, so the two change together.
constexpr platform::TimeInterval kRehomeCap = 90;
// A reveal by the user is a wish to see the bar as it is; no arranging for this long after.
constexpr platform::TimeInterval kQuietAfterReveal = 300;
// Accessibility frames of items on the main bar start at its top.
constexpr double kOnBarBelowY = 5;
// An item of zero width takes no place on the bar and isn't counted.
constexpr double kOnBarMinWidth = 1;
// Our icon's left edge this near the screen's reads as parked there; buttons overlapping by more
// than this are stacked.
constexpr double kLeftEdgeTolerance = 0.5;
constexpr double kStackedOverlap = 2;

// An item at y 0, 24 points wide, with its left edge at 1200 stands on the bar; the same item with
// its left edge at -30 doesn't.
bool standsOnBar(const DodiRerBarItem& item) {
  return item.frame.minY() < kOnBarBelowY && item.frame.width() >= kOnBarMinWidth && item.frame.minX() >= 0;
}

// Either sign is enough: an item without the system flag still counts when its bundle identifier
// begins with Apple's prefix.
bool isApplet(const DodiRerBarItem& item) { return item.isSystem || item.bundleID.starts_with("com.apple."); }

// The numbers decide only when both screens have one; otherwise equal frames stand for the same
// screen.
bool sameScreen(const platform::Screen& a, const platform::Screen& b) {
  if (a.number && b.number) return *a.number == *b.number;
  return a.frame == b.frame;
}

// A string array under `key`; anything else reads as none.
std::optional<std::vector<std::string>> storedStrings(const std::string& key) {
  const auto array = platform::Defaults::standard().array(key);
  if (!array) return std::nullopt;
  std::vector<std::string> strings;
  for (const auto& element : *array) {
    const auto* text = element.as<std::string>();
    // One element that isn't a string discards the whole array, so a caller never works from a
    // shortened list.
    if (!text) return std::nullopt;
    strings.push_back(*text);
  }
  return strings;
}

// Keeps the census order and only the horizontal extents; the plan sorts for itself where order
// matters.
std::vector<OwnIconRehomePlan::BarItem> itemsOnBar(const std::vector<DodiRerBarItem>& cached) {
  std::vector<OwnIconRehomePlan::BarItem> items;
  for (const auto& item : cached) {
    if (standsOnBar(item)) items.push_back({item.frame.minX(), item.frame.maxX(), isApplet(item)});
  }
  return items;
}

// A callback that runs `body` on the queries while they live.
template <class Body>
auto weakly(OwnIconArrangement& arrangement, Body body) {
  // Whether the arrangement still lives is tested when the callback runs, not when it is made, so
  // a timer may outlive it and then does nothing.
  return [weak = platform::WeakRef<OwnIconArrangement>(&arrangement), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

// The queries call these functions without testing them, so each one they use must be set; calling
// an empty std::function throws.
OwnIconArrangement::OwnIconArrangement(Needs needs) : needs_(std::move(needs)) {}

OwnIconArrangement::~OwnIconArrangement() = default;

bool OwnIconArrangement::arrowOnMainBar() const {
  const auto screen = needs_.chevronScreen();
  if (!screen) return false;
  const auto screens = platform::Screens::all();
  // The test for an empty list has to come before front(), which is undefined on an empty vector.
  if (screens.empty() || !sameScreen(*screen, screens.front())) return false;
  return !needs_.barAwayOnOtherScreen();
}

std::optional<std::set<std::string>> OwnIconArrangement::mainBarForeignKeysCached() const {
  // An empty census gives no answer, while a filled census without foreign items gives an empty
  // set; callers can tell the two apart.
  if (needs_.barItems().empty()) return std::nullopt;
  std::set<std::string> keys;
  for (const auto& item : needs_.foreignOnMain()) keys.insert(item.key);
  return keys;
}

std::optional<double> OwnIconArrangement::firstArrangeTarget(double ownMinX) {
  if (!needs_.mac27() || !platform::Accessibility::isProcessTrusted()) return std::nullopt;
  // The refresh comes before barItems() is read, so that the plan gets the present positions
  // rather than the last cached ones.
  needs_.refreshCache();
  return OwnIconRehomePlan::firstArrangeTarget(ownMinX, itemsOnBar(needs_.barItems()));
}

// The tests that need no census come first, so a refusal costs no refresh. The decision itself is
// the plan's, made from the items on the bar, the given layout and the stored list.
bool OwnIconArrangement::iconsWantArrange(double ownMinX, const std::vector<std::string>& layout) {
  if (!needs_.mac27() || !platform::Accessibility::isProcessTrusted()) return false;
  // The limit itself is still quiet: 300 s after a reveal the answer is no, and only later can it
  // be yes.
  if (platform::Clock::now() - needs_.userRevealedAt() <= kQuietAfterReveal) return false;
  needs_.refreshCache();
  const std::vector<OwnIconRehomePlan::BarItem> items = itemsOnBar(needs_.barItems());
  // A missing key and an unreadable value both count as nothing listed, which lets the plan say
  // yes as soon as no other application's item stands left of ours.
  const auto listed = storedStrings(needs_.listMembersKey()).value_or(std::vector<std::string>{});
  return OwnIconRehomePlan::iconsWantArrange(ownMinX, items, layout, listed);
}

// The cap is scheduled first because noteRehomeRun takes it together with the start time;
// ownIconsWillMove follows once the run is noted. If the cap fires while the arrangement lives, it
// reports the icons as moved.
void OwnIconArrangement::rehomeRunStarts() {
  // Once the manager is gone the cap does nothing, its line included.
  auto cap = platform::MainQueue::asyncAfter(kRehomeCap, weakly(*this, [](OwnIconArrangement& self) {
                                               DodiRerDiag::line("SWEEP re-home run passed 90 s - the sweep may come up");
                                               self.needs_.ownIconsMoved();
                                             }));
  needs_.noteRehomeRun(platform::Clock::now(), std::move(cap));
  needs_.ownIconsWillMove();
}

std::optional<std::string> OwnIconArrangement::ownIconsUnplaced() const {
  const std::vector<ownicons::OwnIconButton> buttons = needs_.ownIconButtons();
  std::vector<std::string> misplaced;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const ownicons::OwnIconButton& entry = buttons[i];
    const platform::Window* window = entry.button ? entry.button->window() : nullptr;
    // A button without a window or a screen skips only the test for the left edge; it is still
    // compared with the others below.
    if (const auto screen = window ? window->screen() : std::nullopt) {
      if (entry.frame.minX() <= screen->frame.minX() + kLeftEdgeTolerance) {
        misplaced.push_back(entry.label + " at the screen's left edge");
      }
    }
    // Starting after i compares each pair once, so a stacked pair is named once, under the earlier
    // label.
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      const ownicons::OwnIconButton& other = buttons[j];
      // Two entries for the same button share a frame and would otherwise read as stacked.
      if (other.button == entry.button) continue;
      // The result is negative when the frames stand apart. Frames 100 to 124 and 120 to 144
      // overlap by 4 and are reported; 100 to 124 and 122 to 146 overlap by exactly 2 and aren't.
      const double overlap = std::min(entry.frame.maxX(), other.frame.maxX()) - std::max(entry.frame.minX(), other.frame.minX());
      if (overlap > kStackedOverlap) misplaced.push_back(entry.label + " on " + other.label);
    }
  }
  if (misplaced.empty()) return std::nullopt;
  std::string text = misplaced.front();
  for (std::size_t i = 1; i < misplaced.size(); ++i) text += ", " + misplaced[i];
  return text;
}
