#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct CaptureError {
  std::string domain;
  std::int64_t code = 0;
  std::string description;
};

struct ShareableApplication {
  pid_t processID = 0;
  std::string bundleIdentifier;
  std::string applicationName;
};

struct ShareableDisplay {
  std::uint32_t displayID = 0;
  Rect frame;  // global space, points
  double width = 0;
  double height = 0;
};

struct ShareableWindow {
  std::uint32_t windowID = 0;
  Rect frame;  // global space, points
  std::string title;
  int windowLayer = 0;
  bool isOnScreen = true;
  std::optional<ShareableApplication> owningApplication;  // absent for the window server's own
};

struct ShareableContent {
  std::vector<ShareableDisplay> displays;
  std::vector<ShareableWindow> windows;  // front to back
  std::vector<ShareableApplication> applications;
};

// What a screenshot shows: a display with windows left out, a display with only some
// windows, or one window alone on a clear ground.
struct ContentFilter {
  enum class Kind { displayExcluding, displayIncluding, window };
  Kind kind = Kind::displayExcluding;
  std::uint32_t displayID = 0;
  std::vector<std::uint32_t> windows;  // left out, or the only ones shown
  bool includeMenuBar = true;          // display filters
  std::uint32_t windowID = 0;          // the window filter

  static ContentFilter displayExcludingWindows(std::uint32_t display, std::vector<std::uint32_t> excluded) {
    return ContentFilter{Kind::displayExcluding, display, std::move(excluded), true, 0};
  }
  static ContentFilter displayIncludingWindows(std::uint32_t display, std::vector<std::uint32_t> included) {
    return ContentFilter{Kind::displayIncluding, display, std::move(included), true, 0};
  }
  static ContentFilter desktopIndependentWindow(std::uint32_t window) {
    return ContentFilter{Kind::window, 0, {}, false, window};
  }
};

inline constexpr std::uint32_t kPixelFormatBGRA = 0x42475241;  // 'BGRA'

// How a screenshot is taken. The source rectangle is in points, relative to the display (or
// the window for a window filter); an empty one means all of it.
struct StreamConfiguration {
  Rect sourceRect;
  int width = 0;   // pixels
  int height = 0;  // pixels
  bool scalesToFit = true;
  int captureResolution = 0;  // 0 automatic, 1 best, 2 nominal
  bool showsCursor = true;
  bool shouldBeOpaque = true;
  bool ignoreShadowsSingleWindow = false;
  std::uint32_t pixelFormat = kPixelFormatBGRA;
};

// The screen-capture service. Completions arrive later, never inside the call; the
// simulated service delivers them on the main queue.
namespace ScreenCapture {
using ContentCompletion = std::function<void(std::optional<ShareableContent>, std::optional<CaptureError>)>;
using ImageCompletion = std::function<void(ImageRef, std::optional<CaptureError>)>;

// The Screen Recording grant, without asking.
bool preflightAccess();
// Has the system ask the user; answers whether access is granted now.
bool requestAccess();

void shareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly, ContentCompletion completion);
// Through a filter (macOS 14.2 and later).
void captureImage(const ContentFilter& filter, const StreamConfiguration& configuration, ImageCompletion completion);
// A plain rectangle of global space, everything that is on screen (macOS 15.2 and later).
void captureImage(const Rect& globalRect, ImageCompletion completion);
}  // namespace ScreenCapture

}  // namespace platform
