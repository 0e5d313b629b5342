/*
 * Sorts the shareable windows around one bar capture, sets up the screenshots and words the notes
 * about them. The window list goes through `pick`, whose result `rectNote` turns into text, while
 * the configurations derive their pixel sizes from the rectangle and scale through `pixels`. No
 * state is kept between calls, so they can come in any order. Missing windows, pictures and errors
 * turn into empty fields or words in a note, not into failures.
 */
#include "menu-bar/capture/DodiRerCaptureLogic.h"

#include "menu-bar/packed/DodiRerTightCompose.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

namespace {

constexpr int kMainMenuLayer = 24;
constexpr int kStatusLayer = 25;

// The limit itself is outside: 0.9 pt apart matches, 1.0 does not.
bool within1(double a, double b) { return std::fabs(a - b) < 1; }

}  // namespace

bool DodiRerCaptureLogic::isBarWindow(const platform::ShareableWindow& window, const platform::Rect& displayBounds) {
  const platform::Rect& frame = window.frame;
  return window.windowLayer == kMainMenuLayer && within1(frame.minX(), displayBounds.minX()) &&
         within1(frame.minY(), displayBounds.minY()) && within1(frame.width(), displayBounds.width()) &&
         frame.height() > 1;
}

bool DodiRerCaptureLogic::isHiddenBarCandidate(const platform::ShareableWindow& window,
                                               const platform::Rect& displayBounds) {
  const platform::Rect& frame = window.frame;
  return window.windowLayer == kMainMenuLayer && within1(frame.minX(), displayBounds.minX()) &&
         within1(frame.width(), displayBounds.width()) && frame.height() > 1 &&
         frame.minY() >= displayBounds.minY() - 120 && frame.minY() <= displayBounds.minY() + 1;
}

DodiRerCaptureLogic::Windows DodiRerCaptureLogic::pick(const std::vector<platform::ShareableWindow>& windows,
                                                       const platform::Rect& displayBounds,
                                                       const std::vector<std::uint32_t>& excluding,
                                                       const platform::Rect& rectPt, pid_t ownPid) {
  Windows out;
  // The set drops repeated numbers, which would otherwise be counted as missed.
  const std::set<std::uint32_t> asked(excluding.begin(), excluding.end());
  std::set<std::uint32_t> found;
  for (const auto& window : windows) {
    // The first match wins. This comes before the exclusion test, so the bar is found even if its
    // number was asked to be left out.
    if (!out.bar && isBarWindow(window, displayBounds)) out.bar = window;
    // Asked-for windows are taken at whatever layer they have, and the `continue` keeps them from
    // also counting as floating or foreign.
    if (asked.contains(window.windowID)) {
      out.own.push_back(window);
      found.insert(window.windowID);
      continue;
    }
    if (window.windowLayer < kStatusLayer) continue;
    out.floating.push_back(window);
    const auto& app = window.owningApplication;
    // Foreign needs a known owner: a window without an application or bundle identifier, one of
    // our own process and one of the system's do not count. Only this test looks at `rectPt`;
    // `floating` takes windows from anywhere.
    const bool foreign = app && app->processID != ownPid && !app->bundleIdentifier.empty() &&
                         !app->bundleIdentifier.starts_with("com.apple.") && window.frame.intersects(rectPt);
    if (foreign && !out.foreignOverlay) out.foreignOverlay = window;
  }
  // Asked for 7, 7 and 9 with only 7 listed gives 2 - 1 = 1.
  out.missedExclusions = static_cast<int>(asked.size() - found.size());
  return out;
}

std::string DodiRerCaptureLogic::rectText(const platform::Rect& rect) {
  return fmt::format("{:.1f},{:.1f} {:.1f}x{:.1f}", rect.minX(), rect.minY(), rect.width(), rect.height());
}

std::string DodiRerCaptureLogic::errorText(const std::optional<platform::CaptureError>& error) {
  if (!error) return "no error given";
  // An error without a description still leaves its domain and code in the note.
  return error->description.empty() ? error->domain + " " + std::to_string(error->code) : error->description;
}

std::string DodiRerCaptureLogic::quickErrorText(const platform::CaptureError& error) {
  return error.domain + " " + std::to_string(error.code) + " " + error.description;
}

std::string DodiRerCaptureLogic::pictureText(const platform::ImageRef& picture,
                                             const std::optional<platform::CaptureError>& error) {
  // The picture decides: when there is one, an error passed along with it is not mentioned.
  if (!picture) return "FAILED " + errorText(error);
  return std::to_string(picture->width()) + "x" + std::to_string(picture->height());
}

std::string DodiRerCaptureLogic::milliseconds(double seconds) { return fmt::format("{:.0f} ms", seconds * 1000); }

std::string DodiRerCaptureLogic::secondsText(double seconds) { return fmt::format(" after {:.2f} s", seconds); }

std::string DodiRerCaptureLogic::rectNote(const platform::Rect& rectPt, double scale, const Windows& windows,
                                          std::size_t asked) {
  std::string note = "rect " + rectText(rectPt) + " scale " + DodiRerTightCompose::scaleText(scale) + "; excluded " +
                     std::to_string(windows.own.size()) + " of " + std::to_string(asked) + "; floating above bar " +
                     std::to_string(windows.floating.size());
  if (windows.foreignOverlay) note += " (FOREIGN overlay over the strip)";
  note += "; bar window ";
  if (windows.bar) {
    note += "id " + std::to_string(windows.bar->windowID) + " " + rectText(windows.bar->frame);
  } else {
    note += "NOT LISTED";
  }
  return note;
}

int DodiRerCaptureLogic::pixels(double points, double scale) {
  const double value = std::round(points * scale);
  // Converting NaN or infinity to int is undefined, so both become 0 here. Otherwise 100.25 pt at
  // scale 2 is 200.5 and gives 201, negatives give 0, and the top is 1,000,000.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(value, 0.0, 1e6));
}

platform::StreamConfiguration DodiRerCaptureLogic::configuration(const platform::Rect& source, double scale) {
  platform::StreamConfiguration out;
  out.sourceRect = source;
  // The output size must match the source at this scale, because nothing is scaled to fit: 1440x24
  // pt at 2 asks for 2880x48 pixels.
  out.width = pixels(source.width(), scale);
  out.height = pixels(source.height(), scale);
  out.scalesToFit = false;
  out.captureResolution = 1;
  out.showsCursor = false;
  return out;
}

platform::StreamConfiguration DodiRerCaptureLogic::windowConfiguration(const platform::Rect& source, double scale) {
  platform::StreamConfiguration out = configuration(source, scale);
  // Without this the clear ground would be filled in and the glyphs could not be told from it by
  // alpha. The shadow is left out because it would add pixels that are not glyphs.
  out.shouldBeOpaque = false;
  out.ignoreShadowsSingleWindow = true;
  out.pixelFormat = platform::kPixelFormatBGRA;
  return out;
}
