// Looking up the bars and displays in the window list and the attached screens.

#include "menu-bar/cover/BarLookup.h"

#include "menu-bar/full-screen/DodiRerScreenFillerLogic.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using platform::Rect;
using platform::WindowInfo;

// Read fresh on every call: on-screen windows only, without the desktop picture and its icons.
std::vector<WindowInfo> listedWindows() {
  return platform::WindowServer::windowList(platform::WindowListOption::onScreenExcludingDesktop);
}

// Bounds the window server gave as a usable rectangle; a non-finite number makes none.
std::optional<Rect> rectangle(const Rect& bounds) {
  const bool finite = std::isfinite(bounds.origin.x) && std::isfinite(bounds.origin.y) &&
                      std::isfinite(bounds.size.width) && std::isfinite(bounds.size.height);
  return finite ? std::optional(bounds) : std::nullopt;
}

// The key of the bar-height memory: the width with its fraction dropped, so 1511.2 and 1511.9
// share one entry; none for a width no integer holds.
std::optional<int> widthKey(double width) {
  // Converting a double that an int cannot hold is undefined in C++, so such widths are refused
  // before the cast.
  if (!std::isfinite(width) || std::abs(width) >= static_cast<double>(INT_MAX)) return std::nullopt;
  return static_cast<int>(width);
}

// Halves away from zero; none when the value is beyond an int.
std::optional<int> roundedRows(double value) {
  if (!std::isfinite(value) || std::abs(value) >= static_cast<double>(INT_MAX)) return std::nullopt;
  return static_cast<int>(std::lround(value));
}

// A window standing where a full-screen window of the display stands, allowing for one that
// starts below the notch; `expectedMinX` and `xSlack` let a window sliding in with a Space count.
bool standsFullScreen(const Rect& window, const Rect& display, double inset, double expectedMinX, double xSlack) {
  // With a display top at 0 and an inset of 38, a window top near 0 or near 38 fits, but one at 20
  // does not. The bottom edge must meet the display's in both cases.
  const bool topFits = std::abs(window.minY() - display.minY()) <= 1 ||
                       (inset > 0 && std::abs(window.minY() - (display.minY() + inset)) <= 1);
  return std::abs(window.minX() - expectedMinX) <= xSlack && std::abs(window.width() - display.width()) <= 1 &&
         topFits && std::abs(window.maxY() - display.maxY()) <= 1;
}

}  // namespace

// Tells only what the window list shows now: without a matching bar the result is none, and the
// remembered heights are neither read nor written. The overload taking an x falls back on them.
std::optional<double> BarLookup::barHeightPt(const platform::Screen& screen) {
  const auto windows = listedWindows();
  const double width = screen.frame.width();
  const auto screens = platform::Screens::all();
  const double primaryTop = screens.empty() ? screen.frame.maxY() : screens.front().frame.maxY();
  // Window bounds count y down from the top of the first screen, while screen frames count up. If
  // that top is 982 and this screen's is 1200, its bar is looked for at -218.
  const double top = primaryTop - screen.frame.maxY();
  for (const auto& window : windows) {
    if (window.layer != platform::WindowLayer::mainMenu) continue;
    const auto bounds = rectangle(window.bounds);
    if (!bounds) continue;
    if (std::abs(bounds->minX() - screen.frame.minX()) < 1 && std::abs(bounds->minY() - top) < 1 &&
        std::abs(bounds->width() - width) < 1 && bounds->height() > 1)
      return bounds->height();
  }
  return std::nullopt;
}

// A bar found now updates the memory for its width; when none is found, the last height seen for
// that width is returned. The memory knows widths only, so two displays equally wide share one
// entry and the later sighting counts for both.
std::optional<double> BarLookup::barHeightPt(double atX, double width) {
  const auto key = widthKey(width);
  for (const auto& window : listedWindows()) {
    if (window.layer != platform::WindowLayer::mainMenu) continue;
    // The y is neither needed nor compared: a bar above its display still tells its height.
    const Rect& bounds = window.bounds;
    // Only the three numbers used below are tested. Going through rectangle() would also reject a
    // bar whose y is not finite, though its height is still usable.
    if (!std::isfinite(bounds.origin.x) || !std::isfinite(bounds.size.width) || !std::isfinite(bounds.size.height))
      continue;
    if (std::abs(bounds.minX() - atX) < 1 && std::abs(bounds.width() - width) < 1 && bounds.height() > 1) {
      if (key) barHeightSeen()[*key] = bounds.height();
      return bounds.height();
    }
  }
  if (!key) return std::nullopt;
  const auto& seen = barHeightSeen();
  const auto found = seen.find(*key);
  return found == seen.end() ? std::nullopt : std::optional(found->second);
}

std::map<int, double>& BarLookup::barHeightSeen() {
  // The map is made on first use and lasts as long as the process; callers get a reference and
  // change it in place.
  static std::map<int, double> seen;
  return seen;
}

// Gives a fade only when neither screen has a top inset and both bars are equally high. The main
// bar must be in the window list now, whereas the copy's height may come from the memory.
std::optional<DodiRerGlyphBoxes::FootFade> BarLookup::copyFootFade(const platform::Screen& copy,
                                                                    const platform::Screen& main) {
  if (copy.safeAreaTopInset != 0 || main.safeAreaTopInset != 0) return std::nullopt;
  const auto mainHeight = barHeightPt(main);
  if (!mainHeight) return std::nullopt;
  const auto height = barHeightPt(copy.frame.minX(), copy.frame.width());
  if (!height) return std::nullopt;
  // Written as a negation so that a comparison with a number that is not finite also ends in no
  // fade.
  if (!(std::abs(*mainHeight - *height) < 0.5)) return std::nullopt;
  const double scale = copy.backingScaleFactor;
  const auto barRows = roundedRows(*height * scale);
  // For a bar of 24 points at scale 2 the fade starts at row (12 + 11) * 2 = 46 of 48.
  const auto startRow = roundedRows((*height * 0.5 + 11) * scale);
  if (!barRows || !startRow) return std::nullopt;
  const int start = std::max(*startRow, 0);
  // At least two rows must remain for the fade. A 24-point bar at scale 2 just passes with 46
  // against 46; one of 22 points has 44 rows and would start at 44, so it gets none.
  if (*barRows - 2 < start) return std::nullopt;
  return DodiRerGlyphBoxes::FootFade{start, *barRows, scale};
}

bool BarLookup::fullScreenWindowFills(DisplayID id) {
  // An unknown display has no bounds a window could fill.
  const auto display = platform::Screens::displayBounds(id);
  if (!display) return false;
  double inset = 0;
  const auto screens = platform::Screens::all();
  const auto screen = std::ranges::find_if(screens, [&](const platform::Screen& each) { return each.number == id; });
  // A display that is not among the attached screens keeps inset 0, so only a window flush with
  // its top counts.
  if (screen != screens.end()) inset = screen->safeAreaTopInset;
  for (const auto& window : listedWindows()) {
    if (window.layer != 0) continue;
    const auto bounds = rectangle(window.bounds);
    if (bounds && standsFullScreen(*bounds, *display, inset, display->minX(), 1)) return true;
  }
  return false;
}

// Returns how far the panel is displaced from `home` when a full-screen window is displaced with
// it. A result of 0 is a real answer, meaning both stand in place, and differs from none.
std::optional<double> BarLookup::fullScreenWindowRidingIn(const platform::Screen& on,
                                                          const platform::Window& panel, double home) {
  const auto id = displayID(on);
  if (!id) return std::nullopt;
  // The panel and the other windows are read from one list, so their positions can be compared; a
  // second reading during a slide could show them further along.
  const auto windows = listedWindows();
  const auto listed = std::ranges::find_if(
      windows, [&](const WindowInfo& window) { return window.number == panel.windowNumber(); });
  if (listed == windows.end()) return std::nullopt;
  const auto panelBounds = rectangle(listed->bounds);
  if (!panelBounds) return std::nullopt;
  // With home 1100 and the panel listed at 1400 the shift is 300. On a display starting at 0, a
  // window with its left edge between 297 and 303 then counts as riding in.
  const double shift = panelBounds->minX() - home;
  const auto display = platform::Screens::displayBounds(*id);
  if (!display) return std::nullopt;
  // A window sliding in with the panel is displaced by the same amount, give or take a frame.
  for (const auto& window : windows) {
    if (window.layer != 0) continue;
    const auto bounds = rectangle(window.bounds);
    if (bounds && standsFullScreen(*bounds, *display, on.safeAreaTopInset, display->minX() + shift, 3)) return shift;
  }
  return std::nullopt;
}

// Only collects the input: windows on layers 24 to 26 with finite bounds, displays that have both
// a number and bounds, the front process and our own. Which displays count as covered is decided
// by DodiRerScreenFillerLogic::coveredDisplays.
std::set<BarLookup::DisplayID> BarLookup::screenFillerDisplays() {
  std::vector<DodiRerScreenFillerLogic::Window> windows;
  for (const auto& info : listedWindows()) {
    if (info.layer < 24 || info.layer > 26) continue;
    const auto bounds = rectangle(info.bounds);
    if (!bounds) continue;
    // An opacity the window server could not tell counts as opaque.
    const double alpha = std::isnan(info.alpha) ? 1.0 : info.alpha;
    windows.push_back({static_cast<std::int32_t>(info.ownerPid), info.layer, alpha, *bounds});
  }
  std::vector<DodiRerScreenFillerLogic::Display> displays;
  for (const auto& screen : platform::Screens::all()) {
    if (!screen.number) continue;
    if (const auto bounds = platform::Screens::displayBounds(*screen.number))
      displays.push_back({*screen.number, *bounds});
  }
  // Stays empty when no application is in front, and is passed on like that.
  std::optional<std::int32_t> frontPID;
  if (const auto front = platform::Workspace::frontmostApplication()) frontPID = front->processIdentifier;
  return DodiRerScreenFillerLogic::coveredDisplays(
      windows, displays, frontPID, static_cast<std::int32_t>(platform::ProcessInfo::processIdentifier()));
}

std::optional<BarLookup::DisplayID> BarLookup::displayID(const platform::Screen& screen) {
  return screen.number;
}

std::optional<platform::Screen> BarLookup::screenWithID(DisplayID id) {
  for (const auto& screen : platform::Screens::all()) {
    // A screen without a number compares unequal to every id and is passed over.
    if (displayID(screen) == id) return screen;
  }
  return std::nullopt;
}

std::optional<BarLookup::DisplayID> BarLookup::barHolderID() {
  for (const auto& screen : platform::Screens::all()) {
    // The screen whose frame starts at the global origin is taken as the holder. The result is
    // still empty if that screen has no number.
    if (screen.frame.origin.x == 0 && screen.frame.origin.y == 0) return screen.number;
  }
  return std::nullopt;
}

void BarLookup::matchColour(platform::Window& window, const platform::Screen& screen) {
  // A screen that reports no colour space is treated as Display P3, so the window is given a
  // definite space in either case.
  const platform::ColorSpace wanted =
      screen.colorSpace == platform::ColorSpace::none ? platform::ColorSpace::displayP3 : screen.colorSpace;
  // The space is set only when it differs, which makes repeated calls for the same screen cheap.
  if (window.colorSpace() != wanted) window.setColorSpace(wanted);
}

// Looks in the wider on-screen list, not the one without the desktop used elsewhere here. The
// window must be as wide as the screen, but its left edge is compared with `x`, which need not be
// the screen's own edge, and its top must be exactly 0.
std::optional<std::uint32_t> BarLookup::barWindow(double x, const platform::Screen& screen) {
  for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
    if (window.layer != platform::WindowLayer::mainMenu || window.name != "Dodirer") continue;
    const auto& bounds = window.bounds;
    if (std::abs(bounds.width() - screen.frame.width()) < 1 && std::abs(bounds.minX() - x) <= 3 &&
        bounds.minY() == 0)
      return window.number;
  }
  return std::nullopt;
}

std::optional<std::int32_t> BarLookup::menusOwnerPID() {
  const auto own = static_cast<std::int32_t>(platform::ProcessInfo::processIdentifier());
  // The order matters: the owner of the menu bar is preferred, and the frontmost application is
  // used only when that owner is unknown or is this process. If neither is another process, there
  // is no answer.
  for (const auto& candidate : {platform::Workspace::menuBarOwningApplication(), platform::Workspace::frontmostApplication()}) {
    if (candidate && candidate->processIdentifier != own) return candidate->processIdentifier;
  }
  return std::nullopt;
}
