#pragma once

#include "menu-bar/cover/DisplayID.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "platform/Screen.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace platform {
class Window;
}

// What the cover and its families look up about the bars and displays: read fresh from the
// window list and the attached screens on every call, except the bar heights seen per width.
// Static functions only; main thread only.
class BarLookup {
 public:
  using DisplayID = cover::DisplayID;

  BarLookup() = delete;

  // --- Displays ---
  [[nodiscard]] static std::optional<DisplayID> displayID(const platform::Screen& screen);
  // The attached display with that number.
  [[nodiscard]] static std::optional<platform::Screen> screenWithID(DisplayID id);
  // The display whose frame origin is (0, 0).
  [[nodiscard]] static std::optional<DisplayID> barHolderID();

  // --- The bar windows ---
  // The number of the menu-bar window spanning `on` whose left edge is within 3 pt of x.
  [[nodiscard]] static std::optional<std::uint32_t> barWindow(double atX, const platform::Screen& on);
  // The height of the menu-bar window on that screen, from the window list; none when its bar
  // is not listed. Nothing is remembered.
  [[nodiscard]] static std::optional<double> barHeightPt(const platform::Screen& screen);
  // The height of the listed bar window that starts at x (global points) with that width,
  // remembered per whole width; an unlisted bar answers the height last seen for its width.
  [[nodiscard]] static std::optional<double> barHeightPt(double atX, double width);
  // The memory of bar heights kept by the lookup above, per whole width.
  static std::map<int, double>& barHeightSeen();
  // The rows at the foot of a copy's picture on `copy` that fade out, for a copy of the cover on
  // `main`; none on a notched display or when the two bars differ in height.
  [[nodiscard]] static std::optional<DodiRerGlyphBoxes::FootFade> copyFootFade(const platform::Screen& copy,
                                                                              const platform::Screen& main);

  // --- Windows that fill a display ---
  // Whether an ordinary (layer 0) window fills the display, also one that starts below its notch.
  [[nodiscard]] static bool fullScreenWindowFills(DisplayID display);
  // During a Space slide: how far `panel` stands from `home` (global x) when a full-screen window
  // slides in with it on that screen; none when the desktop slides in.
  [[nodiscard]] static std::optional<double> fullScreenWindowRidingIn(const platform::Screen& on,
                                                                      const platform::Window& panel, double home);
  // The displays a window of the front application (not ours) covers at the bar's layers.
  [[nodiscard]] static std::set<DisplayID> screenFillerDisplays();

  // --- The rest ---
  // The process that owns the menus in the bar, other than this program.
  [[nodiscard]] static std::optional<std::int32_t> menusOwnerPID();
  // Gives the window the screen's colour space (Display P3 for a screen that names none), so
  // its picture matches the bar's colours.
  static void matchColour(platform::Window& window, const platform::Screen& screen);
};
