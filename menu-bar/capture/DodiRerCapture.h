#pragma once

#include "menu-bar/capture/CaptureGap.h"
#include "menu-bar/capture/DodiRerCaptureSet.h"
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

  // --- The system's permission ask box, read afresh from the window list on every call ---
  // Some on-screen window belongs to the ask box.
  static bool askBoxShowing();
  // The box is a normal window and another normal window stands in front of it.
  static bool askBoxCovered();
  // The box is on screen and no window of its layer in front of it overlaps it.
  static bool askBoxInFront();
  // Activates the program, then the box's process; true when the box was found with a process.
  static bool raiseAskBoxIfUp();
  // Raises the box whenever it is covered, every 0.2 s until `until`, at most three times.
  static void keepAskBoxInFront(platform::Date until, int raises);

  // --- Screen Recording and Accessibility asks ---
  static constexpr const char* kSystemSettingsBundleIdentifier = "com.apple.systempreferences";
  static constexpr const char* kAccessibilityPage =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
  static constexpr const char* kScreenRecordingPage =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

  // Shows the Screen Recording ask box (or raises the one up) and watches the answer.
  static void askScreenRecording();
  // The same for Accessibility.
  static void askAccessibility();
  // Screen Recording: opens `url` when granted or the box is up; otherwise asks and opens the
  // page when the box does not come in front within 2 s.
  static void askThenOpenSettings(const std::string& url);
  // The same for Accessibility, with its own page.
  static void askAccessibilityThenOpenSettings();
  // Quits System Settings, then opens the page and keeps the ask box in front; raises the box
  // instead when it is showing.
  static void openSettingsPage(const std::string& url);
  // Opens the page at once and keeps the ask box in front for 3 s.
  static void openPageNow(const std::string& url);
  // 0.4 s from now, raises the ask box if a normal window stands in front of it.
  static void raiseAskBoxCoveredSoon();
  // Watches the ask box; when it closes without a grant and the program was left behind,
  // brings the program's front window back. `granted` defaults to the Accessibility check.
  static void comeBackAfterDeny(std::function<bool()> granted = {});
  static bool watchingDenyForTesting();
  static void resetAsksForTesting();

 private:
  static void quitSystemSettings();
  // Quits System Settings, then runs `request` and watches the answer; raises the box instead when it is up.
  static void askThroughBox(std::function<void()> request, std::function<bool()> granted);
  static void waitForSystemSettingsGone(platform::Date deadline, std::function<void()> then);
  static void askOnceActive(platform::Date deadline, std::function<void()> then);
  static void openUnlessAskBox(const std::string& url, platform::Date deadline);
  static void watchDenyBox(bool seen, platform::Date appearBy, platform::Date answerBy, std::function<bool()> granted);
  static void leftBehindCheck(const std::function<bool()>& granted);

  void desktopOnlyShot(const platform::Rect& rectPt, std::uint32_t displayID, double scale,
                       std::function<void(platform::ImageRef)> completion);
};
