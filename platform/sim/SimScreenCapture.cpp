/*
 * Answers capture requests from the simulated desktop. Each asynchronous request notes its call,
 * takes any planned fault for its step, settles on a result or an error, and delivers it through
 * later(). The fault is taken before permission is checked, so a declined request uses one up too.
 * Pictures come from DesktopRenderer, and settings in the desktop's capture state can then alter
 * them.
 */
#include "platform/ScreenCapture.h"

#include "platform/Canvas.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/WindowServer.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/DesktopRenderer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace platform {
namespace {

constexpr const char* kErrorDomain = "com.apple.ScreenCaptureKit.SCStreamErrorDomain";

CaptureError declined() {
  return CaptureError{kErrorDomain, -3801, "The user declined TCCs for application, window, display capture"};
}

CaptureError failure(const std::string& text) { return CaptureError{kErrorDomain, -3805, text}; }

// What a planned fault does to one request; a default Outcome changes nothing. With empty set and
// no error, the completion gets neither a result nor an error.
struct Outcome {
  double delay = 0;
  std::optional<std::string> failure;
  bool empty = false;
};

// A positive count goes down with each use and the fault is spent at 0: with times at 2, two
// requests get it and the third gets a default Outcome. A negative count is left alone, so that
// fault keeps applying. A negative or non-finite delay becomes 0.
Outcome takeFault(sim::CaptureStep step) {
  auto& faults = sim::Desktop::shared().capture().faults;
  const auto found = faults.find(step);
  if (found == faults.end() || found->second.times == 0) return {};
  sim::CaptureFault& fault = found->second;
  if (fault.times > 0) --fault.times;
  const double delay = std::isfinite(fault.delay) ? std::max(fault.delay, 0.0) : 0;
  return Outcome{delay, fault.failure, fault.empty};
}

// Without a delay the task is still queued, so a completion is not called directly from the
// request that was given it.
void later(double delay, std::function<void()> task) {
  if (delay > 0) {
    MainQueue::asyncAfter(delay, std::move(task));
  } else {
    MainQueue::async(std::move(task));
  }
}

void note(std::string call) { sim::Desktop::shared().capture().calls.push_back(std::move(call)); }

std::string text(const Rect& rect) {
  std::ostringstream out;
  out << rect.minX() << "," << rect.minY() << " " << rect.width() << "x" << rect.height();
  return out.str();
}

bool granted() { return sim::Desktop::shared().isGranted(sim::Permission::screenRecording); }

// Gives the position in the display list, which is what the renderer takes. A display without a
// number equals no ID and is passed over.
std::optional<std::size_t> displayIndex(std::uint32_t displayID) {
  const auto& displays = sim::Desktop::shared().displays();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    if (displays[i].number == displayID) return i;
  }
  return std::nullopt;
}

// The service drew the content into the left part only and left the rest clear.
std::shared_ptr<Image> squeezed(const std::shared_ptr<Image>& picture, double fraction) {
  if (!picture || picture->isEmpty() || !std::isfinite(fraction)) return picture;
  // Keeps at least one column and at most the whole width: 101 pixels at 0.5 give 50, a fraction
  // of 0 gives 1, and 2 gives 101. The check for an empty picture above keeps the clamp's upper
  // bound from falling below 1.
  const int drawn = std::clamp(static_cast<int>(std::floor(picture->width() * fraction)), 1, picture->width());
  Canvas canvas(picture->width(), picture->height(), picture->scale(), picture->colorSpace());
  // The canvas draws in points, so pixel sizes are divided by the scale: 50 pixels at scale 2 are
  // 25 points.
  canvas.drawImage(*picture, Rect::make(0, 0, drawn / picture->scale(), picture->height() / picture->scale()));
  auto out = std::const_pointer_cast<Image>(canvas.finish());
  return out;
}

// Pads or cuts a picture to the configured pixel size.
std::shared_ptr<Image> sized(std::shared_ptr<Image> picture, int width, int height) {
  // A width or height of 0 or less means no size was configured, and the picture stays as
  // rendered.
  if (!picture || (picture->width() == width && picture->height() == height) || width <= 0 || height <= 0) return picture;
  return picture->cropped(0, 0, width, height);
}

// Sets only the fourth byte of each pixel, the alpha; the color bytes keep their values and
// nothing is blended in.
void makeOpaque(Image& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* row = picture.mutableRow(y);
    for (int x = 0; x < picture.width(); ++x) row[4 * x + 3] = 255;
  }
}

// The bar window drawn onto a solid bar of its own, as a full-screen application's bar is.
void paintSolidBar(Image& picture) {
  constexpr int kBarGrey = 30;
  for (int y = 0; y < picture.height(); ++y) {
    std::uint8_t* row = picture.mutableRow(y);
    for (int x = 0; x < picture.width(); ++x) {
      std::uint8_t* pixel = row + 4 * x;
      // The share of grey is what the alpha leaves uncovered, so it must be read before alpha is
      // overwritten. A channel of 50 with alpha 155 has clear 100 and becomes 50 + 100 * 30 / 255
      // = 61 in whole numbers; an opaque pixel keeps its color and a fully clear black one becomes
      // 30.
      const int clear = 255 - pixel[3];
      for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = static_cast<std::uint8_t>(pixel[channel] + clear * kBarGrey / 255);
      pixel[3] = 255;
    }
  }
}

// Pixels per unit of the source, from the width alone: 800 pixels for an area 400 wide give 2. The
// height plays no part here; sized() cuts or pads the result afterwards.
double scaleFor(const StreamConfiguration& configuration, const Rect& source) {
  if (configuration.width > 0 && source.width() > 0) return configuration.width / source.width();
  return 1;
}

}  // namespace

bool ScreenCapture::preflightAccess() { return granted(); }

// Every ask is counted and recorded, even when access is already granted. With grantOnRequest the
// grant happens at once and no ask box appears.
bool ScreenCapture::requestAccess() {
  sim::Desktop& desktop = sim::Desktop::shared();
  sim::PermissionRecord& record = desktop.permissions()[sim::Permission::screenRecording];
  ++record.requests;
  desktop.record("ask screen recording");
  if (record.grantOnRequest) record.granted = true;
  // The system asks the user with its ask box.
  if (!record.granted) sim::showAskBox(std::nullopt, sim::Permission::screenRecording);
  return record.granted;
}

void ScreenCapture::shareableContent(bool excludeDesktopWindows, bool onScreenWindowsOnly, ContentCompletion completion) {
  note("content");
  const Outcome outcome = takeFault(sim::CaptureStep::shareableContent);
  std::optional<ShareableContent> content;
  std::optional<CaptureError> error;
  // Missing permission outranks a planned failure, and a planned failure outranks an empty answer.
  if (!granted()) {
    error = declined();
  } else if (outcome.failure) {
    error = failure(*outcome.failure);
  } else if (!outcome.empty) {
    content.emplace();
    const auto& displays = sim::Desktop::shared().displays();
    for (const auto& display : displays) {
      if (!display.number) continue;
      const auto bounds = Screens::displayBounds(*display.number);
      if (!bounds) continue;
      content->displays.push_back(ShareableDisplay{*display.number, *bounds, bounds->width(), bounds->height()});
    }
    std::set<pid_t> listed;
    auto& capture = sim::Desktop::shared().capture();
    // Read before the count goes down, so the last counted request still hides its windows: at 1,
    // this request hides them and leaves 0. A negative count keeps hiding them. Requests that fail
    // earlier do not reach this and use up nothing.
    const bool unlisting = capture.unlistedTimes != 0;
    if (capture.unlistedTimes > 0) --capture.unlistedTimes;
    const auto option = onScreenWindowsOnly ? WindowListOption::onScreenOnly : WindowListOption::all;
    for (const auto& window : WindowServer::windowList(option)) {
      if (excludeDesktopWindows && window.layer <= WindowLayer::desktopIcon) continue;
      if (unlisting && capture.unlisted.contains(window.number)) continue;
      ShareableWindow shared{window.number, window.bounds, window.name, window.layer, window.isOnScreen, std::nullopt};
      if (window.bundleIdentifier) {
        shared.owningApplication = ShareableApplication{window.ownerPid, *window.bundleIdentifier, window.ownerName};
        // The set lets a process with several windows add its application once. A window without a
        // bundle identifier is still listed, but with no owner.
        if (listed.insert(window.ownerPid).second) content->applications.push_back(*shared.owningApplication);
      }
      content->windows.push_back(std::move(shared));
    }
  }
  later(outcome.delay, [completion = std::move(completion), content = std::move(content), error = std::move(error)] {
    completion(content, error);
  });
}

void ScreenCapture::captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                                 ImageCompletion completion) {
  sim::Desktop& desktop = sim::Desktop::shared();
  // The window kind keeps this step; the display kinds replace it below, so faults can be planned
  // for each kind of request.
  sim::CaptureStep step = sim::CaptureStep::window;
  std::string call;
  switch (filter.kind) {
    case ContentFilter::Kind::displayExcluding:
      step = filter.includeMenuBar ? sim::CaptureStep::displayWithBar : sim::CaptureStep::displayWithoutBar;
      call = "display " + std::to_string(filter.displayID) + (filter.includeMenuBar ? " with bar " : " without bar ");
      break;
    case ContentFilter::Kind::displayIncluding:
      step = sim::CaptureStep::displayIncluding;
      call = "display " + std::to_string(filter.displayID) + " including ";
      break;
    case ContentFilter::Kind::window:
      call = "window " + std::to_string(filter.windowID) + " ";
      break;
  }
  note(call + text(configuration.sourceRect));
  const Outcome outcome = takeFault(step);
  std::shared_ptr<Image> picture;
  std::optional<CaptureError> error;
  if (!granted()) {
    error = declined();
  } else if (outcome.failure) {
    error = failure(*outcome.failure);
  } else if (!outcome.empty && filter.kind == ContentFilter::Kind::window) {
    const auto window = WindowServer::window(filter.windowID);
    if (!window) {
      error = failure("The window is not available");
    } else {
      Rect source = configuration.sourceRect;
      // An empty source means the whole window, measured from its own corner rather than from its
      // place on the desktop.
      if (source.isEmpty()) source = Rect::make(0, 0, window->bounds.width(), window->bounds.height());
      picture = sim::DesktopRenderer::renderWindow(desktop, filter.windowID, source, scaleFor(configuration, source));
      if (picture && configuration.shouldBeOpaque) makeOpaque(*picture);
      if (picture && desktop.capture().solidBarShots && window->layer == WindowLayer::mainMenu)
        paintSolidBar(*picture);
    }
  } else if (!outcome.empty) {
    const auto index = displayIndex(filter.displayID);
    const auto bounds = Screens::displayBounds(filter.displayID);
    if (!index || !bounds) {
      error = failure("The display is not available");
    } else {
      Rect source = configuration.sourceRect;
      if (source.isEmpty()) source = Rect::make(0, 0, bounds->width(), bounds->height());
      sim::DesktopRenderer::Filter drawn;
      drawn.kind = filter.kind == ContentFilter::Kind::displayIncluding ? sim::DesktopRenderer::Filter::Kind::including
                                                                        : sim::DesktopRenderer::Filter::Kind::excluding;
      drawn.windows.insert(filter.windows.begin(), filter.windows.end());
      drawn.includeMenuBar = filter.includeMenuBar;
      // The source is relative to the display while the renderer is given a global area, so the
      // display's origin is added: x 10 on a display at 1440 becomes 1450. The shift leaves the
      // size alone, so the scale can come from the unshifted source.
      picture = sim::DesktopRenderer::renderArea(desktop, *index, source.offsetBy(bounds->minX(), bounds->minY()),
                                                 scaleFor(configuration, source), drawn);
      if (picture && desktop.capture().squeezedFraction) picture = squeezed(picture, *desktop.capture().squeezedFraction);
    }
  }
  if (picture) picture = sized(std::move(picture), configuration.width, configuration.height);
  // Reports a renderer that gave no picture, but leaves an earlier error in place and lets a
  // planned empty answer through without one.
  if (!picture && !error && !outcome.empty) error = failure("The picture could not be made");
  later(outcome.delay, [completion = std::move(completion), picture = ImageRef(std::move(picture)), error] {
    completion(picture, error);
  });
}

void ScreenCapture::captureImage(const Rect& globalRect, ImageCompletion completion) {
  sim::Desktop& desktop = sim::Desktop::shared();
  note("rect " + text(globalRect));
  const Outcome outcome = takeFault(sim::CaptureStep::rect);
  std::shared_ptr<Image> picture;
  std::optional<CaptureError> error;
  const auto version = desktop.osVersion();
  // 15.1 is refused, 15.2 and 16.0 pass. This check comes before the one for permission, so an
  // older system reports the version even when access is missing.
  const bool available = version.majorVersion > 15 || (version.majorVersion == 15 && version.minorVersion >= 2);
  const auto touched = Screens::displaysWithRect(globalRect, 16);
  if (!available) {
    error = failure("Capturing a screen rectangle needs macOS 15.2");
  } else if (!granted()) {
    error = declined();
  } else if (outcome.failure) {
    error = failure(*outcome.failure);
  } else if (!outcome.empty) {
    double scale = 1;
    std::optional<std::size_t> first;
    for (const auto id : touched) {
      const auto index = displayIndex(id);
      if (!index) continue;
      if (!first) first = index;
      // The largest scale among the touched displays is used, and never less than 1: displays at 1
      // and 2 give a picture at 2. The first one found is only the display handed to the renderer.
      scale = std::max(scale, desktop.displays()[*index].scale);
    }
    if (!first) {
      error = failure("The rectangle is on no display");
    } else {
      picture = sim::DesktopRenderer::renderArea(desktop, *first, globalRect, scale, sim::DesktopRenderer::Filter{});
      if (!picture) error = failure("The picture could not be made");
    }
  }
  later(outcome.delay, [completion = std::move(completion), picture = ImageRef(std::move(picture)), error] {
    completion(picture, error);
  });
}

}  // namespace platform
