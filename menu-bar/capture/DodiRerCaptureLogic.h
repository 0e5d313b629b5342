#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/ScreenCapture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The capture's decisions over the shareable window list and its note texts, as pure
// functions of values.
namespace DodiRerCaptureLogic {

// The display's menu-bar window: layer 24, at the display's top-left within 1 pt, as wide as
// the display within 1 pt and more than 1 pt tall.
bool isBarWindow(const platform::ShareableWindow& window, const platform::Rect& displayBounds);

// A bar window of the display that may lie up to 120 pt above its top edge.
bool isHiddenBarCandidate(const platform::ShareableWindow& window, const platform::Rect& displayBounds);

struct Windows {
  std::optional<platform::ShareableWindow> bar;
  std::vector<platform::ShareableWindow> own;       // asked to be left out, in list order
  std::vector<platform::ShareableWindow> floating;  // layer 25 and above, not asked for
  std::optional<platform::ShareableWindow> foreignOverlay;
  int missedExclusions = 0;  // distinct asked-for numbers not in the list
};

// Sorts the shareable windows for one capture of `rectPt` on the display at `displayBounds`.
Windows pick(const std::vector<platform::ShareableWindow>& windows, const platform::Rect& displayBounds,
             const std::vector<std::uint32_t>& excluding, const platform::Rect& rectPt, pid_t ownPid);

// "%.1f,%.1f %.1fx%.1f" of a rectangle.
std::string rectText(const platform::Rect& rect);
// A picture's "<width>x<height>", or "FAILED " and the error.
std::string pictureText(const platform::ImageRef& picture, const std::optional<platform::CaptureError>& error);
// How a service error is written in notes: its description, or a word that none was given.
std::string errorText(const std::optional<platform::CaptureError>& error);
// The quick shot's form: domain, code and description.
std::string quickErrorText(const platform::CaptureError& error);
std::string milliseconds(double seconds);  // "%.0f ms"
std::string secondsText(double seconds);   // " after %.2f s"
// The note that says what the capture found on the window list.
std::string rectNote(const platform::Rect& rectPt, double scale, const Windows& windows, std::size_t asked);

// A rectangle's pixel size at a scale, each side rounded half away from zero.
int pixels(double points, double scale);
// The screenshot setup every capture shares: the source rectangle at the scale, best
// resolution, no scaling to fit, no cursor.
platform::StreamConfiguration configuration(const platform::Rect& source, double scale);
// The same for one window alone on a clear ground.
platform::StreamConfiguration windowConfiguration(const platform::Rect& source, double scale);

}  // namespace DodiRerCaptureLogic
