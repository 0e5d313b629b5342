#pragma once

#include "menu-bar/CaptureGap.h"
#include "menu-bar/DodiRerCaptureSet.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Time.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Screen;
}

// The bar photographer. Its type-level state remembers when each display appeared, so that
// no photograph is taken of a display whose grey bar the system has not cleared yet. Its
// photographs go through the screen-capture service; they start and finish on the main
// thread, and rectangles are global points (top-left of the main display, y down).
class DodiRerCapture {
 public:
  // Records the current screens; at launch and whenever the set of screens really changed.
  static void noteScreens();
  static std::optional<platform::Date> appearedAt(std::uint32_t displayID);
  static bool appeared(std::uint32_t displayID, platform::TimeInterval within);
  // True while photographs of these displays must wait.
  static bool mustStayQuiet(const std::vector<std::uint32_t>& displays, bool filtered);
  static platform::Date lastScreenChange();

  static void resetForTesting();

  // One window's hidden bar, photographed twice in a row.
  struct HiddenBarShot {
    std::uint32_t windowID = 0;
    platform::Rect frame;
    platform::ImageRef glyphs;  // empty when the shot failed
    platform::ImageRef again;   // empty when the first failed or the second gave nothing
    std::string note;
  };
  struct HiddenBarResult {
    std::vector<HiddenBarShot> shots;
    std::string note;
  };

  using SetResult = std::expected<DodiRerCaptureSet, CaptureGap>;

  // The background, glyph and (when asked) as-seen pictures of `rectPt` on `screen`'s bar,
  // leaving out the program's own windows `excluding`.
  void set(const platform::Rect& rectPt, const platform::Screen& screen, std::vector<std::uint32_t> excluding,
           bool includeAsSeen, std::function<void(SetResult)> completion);
  // The display's bar windows that lie hidden above its top edge, each photographed twice.
  void hiddenBarGlyphs(const platform::Rect& rectPt, const platform::Screen& screen,
                       std::function<void(HiddenBarResult)> completion);
  // Whatever the screen shows in the rectangle, in one service call; empty on any failure.
  void quick(const platform::Rect& rectPt, std::function<void(platform::ImageRef)> completion);
  // Only the desktop picture under the rectangle; empty on any failure.
  void desktopOnly(const platform::Rect& rectPt, const platform::Screen& screen,
                   std::function<void(platform::ImageRef)> completion);

  // The displays a rectangle touches, at most 16.
  static std::vector<std::uint32_t> displays(const platform::Rect& touching);
  // A picture's bytes, rows from the top, red, green, blue and alpha (premultiplied).
  static std::vector<std::uint8_t> rgba(const platform::ImageRef& picture);
  // Quick shots under way.
  static int quickInFlight();

 private:
  void desktopOnlyShot(const platform::Rect& rectPt, std::uint32_t displayID, double scale,
                       std::function<void(platform::ImageRef)> completion);
};
