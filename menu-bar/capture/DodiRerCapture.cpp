/*
 * Takes still pictures of a stretch of a display's bar through the screen capture service and
 * hands each answer to a callback on the main queue. A request first passes checks that can refuse
 * it without a shot, then runs as a chain of service callbacks in which each step starts the next,
 * so the shared call record has one writer at a time. That record lives in a shared pointer held
 * by the pending callback. The display records at the top feed the quiet check, which relies on
 * noteScreens being called when the screens change. One counter, kept on the main thread, tracks
 * the quick shots still running.
 */
#include "menu-bar/capture/DodiRerCapture.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/capture/DodiRerCaptureLogic.h"
#include "menu-bar/copies/DodiRerQuietLogic.h"
#include "menu-bar/packed/DodiRerTightCompose.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowServer.h"

#include <deque>
#include <memory>
#include <set>

#include <fmt/format.h>

namespace {

// There is no lock around this. appearedAt, appeared and lastScreenChange assert nothing, so their
// callers have to be on the main thread as noteScreens and mustStayQuiet are.
struct ScreenRecords {
  DodiRerQuietLogic::Appeared screenAppeared;
  // False until noteScreens has run once, which lets the first round be told apart from displays
  // that turn up later.
  bool screensKnown = false;
  std::optional<platform::Date> lastScreenChange;  // taken when first read
};

// Built on first use and handed out by reference, so a change made through it is seen by the next
// caller.
ScreenRecords& records() {
  static ScreenRecords state;
  return state;
}

}  // namespace

// Replaces the appearance record with the one the logic returns and writes a diagnostic line for
// each newly appeared display. One clock reading serves both the change time and the appearances,
// so the two agree.
void DodiRerCapture::noteScreens() {
  platform::assertMainThread("DodiRerCapture::noteScreens");
  ScreenRecords& state = records();
  const platform::Date now = platform::Clock::now();
  state.lastScreenChange = now;
  std::set<std::uint32_t> present;
  for (const auto& screen : platform::Screens::all()) {
    // A screen without a number has no key to be recorded under and is passed over.
    if (screen.number) present.insert(*screen.number);
  }
  // Read before the flag is set on the next line; the other way round, no round would ever count
  // as the first.
  const bool firstNote = !state.screensKnown;
  state.screensKnown = true;
  auto result = DodiRerQuietLogic::note(state.screenAppeared, firstNote, present, now);
  state.screenAppeared = std::move(result.appeared);
  for (const auto id : result.newlyAppeared) DodiRerDiag::line(DodiRerQuietLogic::appearedLine(id));
}

std::optional<platform::Date> DodiRerCapture::appearedAt(std::uint32_t displayID) {
  return DodiRerQuietLogic::appearedAt(records().screenAppeared, displayID);
}

bool DodiRerCapture::appeared(std::uint32_t displayID, platform::TimeInterval within) {
  return DodiRerQuietLogic::appeared(records().screenAppeared, displayID, within, platform::Clock::now());
}

// Callers that shoot through a content filter pass true for `filtered`, and quick passes false.
// The clock and the main display are read on each call, so an answer holds for that moment and
// should not be kept.
bool DodiRerCapture::mustStayQuiet(const std::vector<std::uint32_t>& displays, bool filtered) {
  platform::assertMainThread("DodiRerCapture::mustStayQuiet");
  return DodiRerQuietLogic::mustStayQuiet(records().screenAppeared, displays, filtered,
                                          platform::Screens::mainDisplayID(), platform::Clock::now(),
                                          [](const std::string& name) { return DodiRerDiag::testSkips(name); });
}

// If noteScreens has not run yet, the first read fixes the time at now and later reads return that
// same time. Until a real change is noted, the moment of first asking therefore counts as the last
// change.
platform::Date DodiRerCapture::lastScreenChange() {
  ScreenRecords& state = records();
  if (!state.lastScreenChange) state.lastScreenChange = platform::Clock::now();
  return *state.lastScreenChange;
}


// --- Photographs ---

namespace {

namespace Logic = DodiRerCaptureLogic;
using platform::CaptureError;
using platform::ContentFilter;
using platform::ImageRef;
using platform::Rect;

// What the steps of one capture fill in; every step's callback writes into the same record.
struct Box {
  // The bar stretch without the menu bar and without the windows in leftOutOfBackground; null
  // until that step has succeeded.
  ImageRef background;
  ImageRef glyphs;
  ImageRef asSeen;
  // Once set, the whole set has failed: finishSet answers with this reason and drops the pictures
  // already taken.
  std::optional<CaptureGap> gap;
  std::vector<std::string> notes;
  bool foreignOverlay = false;
  std::optional<std::string> foreignOverlayOwner;
  int missedExclusions = 0;
  std::optional<std::string> stretched;
};

// One capture set on its way through the service.
struct SetCall {
  Box box;
  Rect rectPt;
  std::uint32_t display = 0;
  double scale = 2;
  platform::TimeInterval start = 0;
  bool includeAsSeen = false;
  // The same stretch in two coordinate systems: displayLocal counts from the display's origin for
  // the display filters, barLocal from the bar window's origin for the shot of that window alone.
  Rect displayLocal;
  Rect barLocal;
  // The as-seen picture leaves out just these windows. leftOutOfBackground holds them plus the
  // floating ones, so floating windows show in the as-seen picture but not in the background.
  std::vector<std::uint32_t> own;
  std::vector<std::uint32_t> leftOutOfBackground;
  std::uint32_t barWindow = 0;
  std::function<void(DodiRerCapture::SetResult)> completion;

  double elapsed() const { return platform::Clock::uptime() - start; }
  std::string at() const { return " at " + Logic::milliseconds(elapsed()); }
};

// Keeps a photograph that came back squeezed as a stretched-back copy, and says so.
ImageRef unsqueezed(const ImageRef& picture, const std::string& label, Box& box) {
  // A null picture passes through, and so does one for which the repair has nothing to give. The
  // record is touched only when a stretched-back copy replaces the original.
  if (!picture) return picture;
  const auto repaired = DodiRerTightCompose::unsqueezed(picture);
  if (!repaired) return picture;
  const std::string line = label + " drawn " + std::to_string(repaired->drawnWidth) + " of " +
                           std::to_string(picture->width()) + " px, stretched back";
  // Both the as-seen picture and the background can need this in one set, so the lines are joined,
  // as in "as seen drawn 900 of 1000 px, stretched back; background drawn 900 of 1000 px,
  // stretched back".
  box.stretched = box.stretched ? *box.stretched + "; " + line : line;
  return repaired->image;
}

// Must run once per call, because it invokes the completion. Each failing step therefore calls it
// and returns, and shootGlyphs calls it at the end of a full chain.
void finishSet(std::shared_ptr<SetCall> call) {
  // The chain ends in a service callback; the answer is assembled on the main thread.
  platform::MainQueue::async([call] {
    Box& box = call->box;
    const double seconds = call->elapsed();
    // A set that succeeds within 2.0 seconds leaves no line. A failed or slower one prints the
    // notes of all its steps, which show how far it got and when each step ended.
    if (box.gap || seconds > 2.0) {
      std::string joined;
      for (const auto& note : box.notes) joined += (joined.empty() ? "" : "; ") + note;
      DodiRerDiag::line("CAPTURE set of display " + std::to_string(call->display) + " " +
                        (box.gap ? "FAILED " + box.gap->printed() : std::string("slow")) + Logic::secondsText(seconds) +
                        "  " + joined);
    }
    // Tested before the pictures, so the caller gets the step's own reason and not the general
    // "incomplete set".
    if (box.gap) {
      call->completion(std::unexpected(*box.gap));
      return;
    }
    // asSeen is not tested here: it is rightly null when it was not asked for, and if it was asked
    // for and failed, the gap above has already answered.
    if (!box.background || !box.glyphs) {
      call->completion(std::unexpected(CaptureGap::failed("incomplete set")));
      return;
    }
    DodiRerCaptureSet set;
    set.background = box.background;
    set.glyphs = box.glyphs;
    set.asSeen = box.asSeen;
    set.rectPt = call->rectPt;
    set.scale = call->scale;
    set.notes = box.notes;
    set.foreignOverlayWasUp = box.foreignOverlay;
    set.foreignOverlayOwner = box.foreignOverlayOwner;
    set.missedExclusions = box.missedExclusions;
    set.stretched = box.stretched;
    call->completion(std::move(set));
  });
}

// The last step. The filter holds the bar window alone, so the source rectangle has to be
// barLocal.
void shootGlyphs(std::shared_ptr<SetCall> call) {
  platform::ScreenCapture::captureImage(
      ContentFilter::desktopIndependentWindow(call->barWindow), Logic::windowConfiguration(call->barLocal, call->scale),
      [call](ImageRef picture, std::optional<CaptureError> error) {
        Box& box = call->box;
        box.glyphs = picture;
        box.notes.push_back("glyphs " + Logic::pictureText(picture, error) + call->at());
        // No early return as in the other steps: nothing follows, so success and failure both end
        // in finishSet.
        if (!picture) box.gap = CaptureGap::failed("glyphs");
        finishSet(call);
      });
}

// Comes after the as-seen picture, or first when that one was not requested. A failure ends the
// chain, so no glyphs are shot for a set that could not be completed.
void shootBackground(std::shared_ptr<SetCall> call) {
  auto filter = ContentFilter::displayExcludingWindows(call->display, call->leftOutOfBackground);
  filter.includeMenuBar = false;
  platform::ScreenCapture::captureImage(
      filter, Logic::configuration(call->displayLocal, call->scale),
      [call](ImageRef picture, std::optional<CaptureError> error) {
        Box& box = call->box;
        box.background = unsqueezed(picture, "background", box);
        // The note describes the picture as it arrived, while the record above may already hold
        // the stretched-back copy.
        box.notes.push_back("background " + Logic::pictureText(picture, error) + call->at());
        if (!picture) {
          box.gap = CaptureGap::failed("background");
          finishSet(call);
          return;
        }
        shootGlyphs(call);
      });
}

// Runs first, and only on request. Once requested it is not optional: without it the whole set
// fails, even though the other two pictures might have succeeded.
void shootAsSeen(std::shared_ptr<SetCall> call) {
  auto filter = ContentFilter::displayExcludingWindows(call->display, call->own);
  filter.includeMenuBar = true;
  platform::ScreenCapture::captureImage(
      filter, Logic::configuration(call->displayLocal, call->scale),
      [call](ImageRef picture, std::optional<CaptureError> error) {
        Box& box = call->box;
        box.asSeen = unsqueezed(picture, "as seen", box);
        box.notes.push_back("asSeen " + Logic::pictureText(picture, error) + call->at());
        if (!picture) {
          box.gap = CaptureGap::failed("asSeen");
          finishSet(call);
          return;
        }
        shootBackground(call);
      });
}

std::optional<std::uint32_t> numberOf(const platform::Screen& screen) { return screen.number; }

// Raised in quick and lowered in its main-queue block. Both run on the main thread, so a plain int
// is enough.
int& quickCount() {
  static int inFlight = 0;
  return inFlight;
}

// One call of the hidden-bar shots.
struct HiddenCall {
  DodiRerCapture::HiddenBarResult result;
  // Windows still to be photographed, taken from the front, so the shots end up in the order of
  // the service's window list.
  std::deque<platform::ShareableWindow> queue;
  Rect rectPt;
  double scale = 2;
  std::function<void(DodiRerCapture::HiddenBarResult)> completion;
};

// Moves the result out of the record, so a call may be finished only once and nothing may read the
// result afterwards.
void finishHidden(std::shared_ptr<HiddenCall> call) {
  platform::MainQueue::async([call] { call->completion(std::move(call->result)); });
}

// Handles one window per round; the round's last callback calls this again until the queue is
// empty. That keeps the shots in sequence and appends to the result from one place at a time.
void shootNextHidden(std::shared_ptr<HiddenCall> call) {
  if (call->queue.empty()) {
    finishHidden(call);
    return;
  }
  // Copied, because pop_front destroys the element and the callbacks need the window later.
  const platform::ShareableWindow window = call->queue.front();
  call->queue.pop_front();
  // Only x is converted to window coordinates; y starts at 0 wherever the hidden window stands.
  // With the stretch at x 1700 and 37 high, and a window at x 1440 and 24 high, the source starts
  // at x 260, y 0 and is 24 high.
  const Rect source = Rect::make(call->rectPt.minX() - window.frame.minX(), 0, call->rectPt.width(),
                                 std::min(call->rectPt.height(), window.frame.height()));
  const auto filter = ContentFilter::desktopIndependentWindow(window.windowID);
  const auto configuration = Logic::windowConfiguration(source, call->scale);
  platform::ScreenCapture::captureImage(
      filter, configuration, [call, window, filter, configuration](ImageRef first, std::optional<CaptureError> error) {
        const std::string owner = window.owningApplication && !window.owningApplication->bundleIdentifier.empty()
                                      ? window.owningApplication->bundleIdentifier
                                      : std::string("Window Server");
        std::string note = "window " + std::to_string(window.windowID) + " " + owner + " at y " +
                           fmt::format("{:.1f}", window.frame.minY());
        if (!first) {
          // A failed window still gets an entry, with two null pictures and the error in its note,
          // and the chain goes on to the next window.
          call->result.shots.push_back(DodiRerCapture::HiddenBarShot{
              window.windowID, window.frame, nullptr, nullptr, note + " shot FAILED " + Logic::errorText(error)});
          shootNextHidden(call);
          return;
        }
        // The same window is shot a second time with the same filter and settings, giving a pair
        // to compare. The second picture is stored as it comes, so it can be null beside a good
        // first one.
        platform::ScreenCapture::captureImage(
            filter, configuration, [call, window, first, note](ImageRef again, std::optional<CaptureError>) {
              call->result.shots.push_back(DodiRerCapture::HiddenBarShot{window.windowID, window.frame, first, again, note});
              shootNextHidden(call);
            });
      });
}

}  // namespace

// The checks that need no service come first. Refusals also go through the main queue, so the
// completion never runs before this method has returned.
void DodiRerCapture::set(const Rect& rectPt, const platform::Screen& screen, std::vector<std::uint32_t> excluding,
                         bool includeAsSeen, std::function<void(SetResult)> completion) {
  platform::assertMainThread("DodiRerCapture::set");
  // Moves the completion away, so it can be used once and the method must return straight after
  // it.
  auto answerNow = [&](CaptureGap gap) {
    platform::MainQueue::async([completion = std::move(completion), gap] { completion(std::unexpected(gap)); });
  };
  if (!platform::ScreenCapture::preflightAccess()) return answerNow(CaptureGap::notGranted());
  // The test switch, a screen without a number and a display that must stay quiet are all reported
  // as displayNotListed, so the caller cannot tell these cases apart.
  if (DodiRerDiag::testSkips("nocapture")) return answerNow(CaptureGap::displayNotListed());
  const auto display = numberOf(screen);
  if (!display) return answerNow(CaptureGap::displayNotListed());
  if (mustStayQuiet({*display}, true)) return answerNow(CaptureGap::displayNotListed());

  auto call = std::make_shared<SetCall>();
  call->rectPt = rectPt;
  call->display = *display;
  call->scale = screen.backingScaleFactor;
  call->start = platform::Clock::uptime();
  call->includeAsSeen = includeAsSeen;
  call->completion = std::move(completion);
  const Rect displayBounds = platform::Screens::displayBounds(*display).value_or(Rect{});
  platform::ScreenCapture::shareableContent(
      false, true,
      [call, displayBounds, excluding = std::move(excluding)](std::optional<platform::ShareableContent> content,
                                                               std::optional<CaptureError> error) {
        Box& box = call->box;
        if (!content) {
          box.gap = CaptureGap::contentUnavailable(Logic::errorText(error));
          finishSet(call);
          return;
        }
        const bool listed = std::ranges::any_of(
            content->displays, [&](const platform::ShareableDisplay& shown) { return shown.displayID == call->display; });
        // The display can vanish between the call and this answer, so the service's own list is
        // checked as well.
        if (!listed) {
          box.gap = CaptureGap::displayNotListed();
          finishSet(call);
          return;
        }
        box.notes.push_back("window list at " + Logic::milliseconds(call->elapsed()));
        const auto windows =
            Logic::pick(content->windows, displayBounds, excluding, call->rectPt, platform::ProcessInfo::processIdentifier());
        box.missedExclusions = windows.missedExclusions;
        for (const auto& window : windows.own) call->own.push_back(window.windowID);
        call->leftOutOfBackground = call->own;
        for (const auto& window : windows.floating) call->leftOutOfBackground.push_back(window.windowID);
        // A foreign overlay is recorded but does not stop the capture. Its owner is filled in only
        // when the window has an owning application, so the flag can be true with no owner.
        box.foreignOverlay = windows.foreignOverlay.has_value();
        if (windows.foreignOverlay && windows.foreignOverlay->owningApplication) {
          box.foreignOverlayOwner = windows.foreignOverlay->owningApplication->bundleIdentifier;
        }
        box.notes.push_back(Logic::rectNote(call->rectPt, call->scale, windows, excluding.size()));
        // The glyphs are shot from the bar window alone, so without it the set cannot be completed
        // and no picture is started.
        if (!windows.bar) {
          box.gap = CaptureGap::barWindowNotListed();
          finishSet(call);
          return;
        }
        // ScreenCaptureKit filters have the includeMenuBar setting from macOS 14.2 on, and the
        // as-seen and background shots depend on it.
        if (!platform::ProcessInfo::isOperatingSystemAtLeast(14, 2)) {
          box.gap = CaptureGap::failed("macOS 14.2 needed");
          finishSet(call);
          return;
        }
        call->barWindow = windows.bar->windowID;
        // For a display whose origin is at x 1440, a stretch at x 1500 becomes x 60. The next line
        // does the same with the bar window's origin.
        call->displayLocal = call->rectPt.offsetBy(-displayBounds.minX(), -displayBounds.minY());
        call->barLocal = call->rectPt.offsetBy(-windows.bar->frame.minX(), -windows.bar->frame.minY());
        if (call->includeAsSeen) {
          shootAsSeen(call);
        } else {
          shootBackground(call);
        }
      });
}

// Has no separate error answer: a refusal or failure gives a result without shots, and its note
// tells the reason.
void DodiRerCapture::hiddenBarGlyphs(const Rect& rectPt, const platform::Screen& screen,
                                     std::function<void(HiddenBarResult)> completion) {
  platform::assertMainThread("DodiRerCapture::hiddenBarGlyphs");
  auto call = std::make_shared<HiddenCall>();
  call->completion = std::move(completion);
  // Captures by reference, so it may be used only while this method is running; the service
  // callback below sets the note and finishes by itself.
  auto endWith = [&](std::string note) {
    call->result.note = std::move(note);
    finishHidden(call);
  };
  if (!platform::ScreenCapture::preflightAccess()) return endWith("no screen recording grant");
  if (DodiRerDiag::testSkips("nocapture")) return endWith("test switch nocapture");
  const auto display = numberOf(screen);
  if (!display) return endWith("display not listed");
  if (mustStayQuiet({*display}, true)) return endWith("display must stay quiet");
  const Rect bounds = platform::Screens::displayBounds(*display).value_or(Rect{});
  call->rectPt = rectPt;
  call->scale = screen.backingScaleFactor;
  const std::uint32_t number = *display;
  // Unlike the other window lists here, this one is not limited to windows on screen, since the
  // hidden ones are what is wanted.
  platform::ScreenCapture::shareableContent(
      false, false,
      [call, bounds, number](std::optional<platform::ShareableContent> content, std::optional<CaptureError> error) {
        if (!content) {
          call->result.note = "window list unavailable: " + Logic::errorText(error);
          finishHidden(call);
          return;
        }
        std::vector<platform::ShareableWindow> bars;
        for (const auto& window : content->windows) {
          if (Logic::isHiddenBarCandidate(window, bounds)) bars.push_back(window);
        }
        // A bar counts as shown when it is on screen and its top is less than 1 point from the
        // display's top: with the display at y 0, a window at 0.5 counts and one at -24 does not.
        // Nothing is photographed in that case.
        const bool barShown = std::ranges::any_of(bars, [&](const platform::ShareableWindow& window) {
          return window.isOnScreen && std::fabs(window.frame.minY() - bounds.minY()) < 1;
        });
        if (barShown) {
          call->result.note = "a bar of display " + std::to_string(number) + " is on screen";
          finishHidden(call);
          return;
        }
        for (const auto& window : bars) {
          if (!window.isOnScreen) call->queue.push_back(window);
        }
        // Written before the shots begin, because they empty the queue. With no hidden windows the
        // note says 0 and shootNextHidden finishes at once.
        call->result.note =
            std::to_string(call->queue.size()) + " hidden bar window(s) on display " + std::to_string(number);
        shootNextHidden(call);
      });
}

// Answers with null both when the shot is refused and when it fails. The whole rectangle is shot
// without a filter, so it may span several displays, and all of them are passed to the quiet
// check.
void DodiRerCapture::quick(const Rect& rectPt, std::function<void(ImageRef)> completion) {
  platform::assertMainThread("DodiRerCapture::quick");
  auto nothing = [&] { platform::MainQueue::async([completion = std::move(completion)] { completion(nullptr); }); };
  // ScreenCaptureKit can photograph a plain rectangle from macOS 15.2 on.
  if (DodiRerDiag::testSkips("nocapture") || !platform::ProcessInfo::isOperatingSystemAtLeast(15, 2)) return nothing();
  const auto touched = displays(rectPt);
  if (mustStayQuiet(touched, false)) return nothing();
  const platform::TimeInterval start = platform::Clock::uptime();
  // Read before the counter goes up, so it leaves this shot out: with two already running, the
  // line reports 2 others while the counter stands at 3.
  const int others = quickCount();
  ++quickCount();
  platform::ScreenCapture::captureImage(
      rectPt, [completion = std::move(completion), touched, start, others](ImageRef picture,
                                                                           std::optional<CaptureError> error) {
        // Moves to the main thread before touching the counter, which has no lock.
        platform::MainQueue::async([completion, touched, start, others, picture, error] {
          const double seconds = platform::Clock::uptime() - start;
          if (!picture || seconds > 1.5) {
            std::string ids;
            for (const auto id : touched) ids += (ids.empty() ? "" : ",") + std::to_string(id);
            std::string line = "CAPTURE quick shot of display " + ids + " " + (picture ? "shot" : "FAILED") +
                               Logic::secondsText(seconds) + "  " + std::to_string(others) + " other(s) in flight";
            if (error) line += "  error: " + Logic::quickErrorText(*error);
            DodiRerDiag::line(line);
          }
          // Lowered before the completion runs, so a completion that asks quickInFlight or starts
          // another quick shot no longer counts this one.
          --quickCount();
          completion(picture);
        });
      });
}

void DodiRerCapture::desktopOnly(const Rect& rectPt, const platform::Screen& screen,
                                 std::function<void(ImageRef)> completion) {
  platform::assertMainThread("DodiRerCapture::desktopOnly");
  auto nothing = [&] { platform::MainQueue::async([completion = std::move(completion)] { completion(nullptr); }); };
  if (DodiRerDiag::testSkips("nocapture") || !platform::ScreenCapture::preflightAccess()) return nothing();
  const auto display = numberOf(screen);
  if (!display || mustStayQuiet({*display}, true)) return nothing();
  desktopOnlyShot(rectPt, *display, screen.backingScaleFactor, std::move(completion));
}

// The access, test switch and quiet checks are made in desktopOnly; a direct caller goes without
// them. Every failure on the way is answered with null.
void DodiRerCapture::desktopOnlyShot(const Rect& rectPt, std::uint32_t displayID, double scale,
                                     std::function<void(ImageRef)> completion) {
  const Rect bounds = platform::Screens::displayBounds(displayID).value_or(Rect{});
  platform::ScreenCapture::shareableContent(
      false, true,
      [rectPt, displayID, scale, bounds, completion = std::move(completion)](
          std::optional<platform::ShareableContent> content, std::optional<CaptureError>) {
        // Held by value: the picture's answer comes after this callback has returned.
        auto answer = [completion](ImageRef picture) {
          platform::MainQueue::async([completion, picture] { completion(picture); });
        };
        if (!content) return answer(nullptr);
        const bool listed = std::ranges::any_of(
            content->displays, [&](const platform::ShareableDisplay& shown) { return shown.displayID == displayID; });
        if (!listed) return answer(nullptr);
        std::vector<std::uint32_t> desktop;
        for (const auto& window : content->windows) {
          // Names the windows to include rather than those to leave out, so a window above the
          // desktop layer cannot get into the picture, even one opened after the list was made.
          if (window.windowLayer <= platform::WindowLayer::desktop && window.frame.intersects(bounds)) {
            desktop.push_back(window.windowID);
          }
        }
        if (desktop.empty()) return answer(nullptr);
        platform::ScreenCapture::captureImage(
            ContentFilter::displayIncludingWindows(displayID, desktop),
            Logic::configuration(rectPt.offsetBy(-bounds.minX(), -bounds.minY()), scale),
            [answer](ImageRef picture, std::optional<CaptureError>) { answer(picture); });
      });
}

std::vector<std::uint32_t> DodiRerCapture::displays(const Rect& touching) {
  return platform::Screens::displaysWithRect(touching, 16);
}

// Turns BGRA rows into tightly packed RGBA by swapping the first and third bytes: 10, 20, 30, 255
// becomes 30, 20, 10, 255. Each row is fetched by itself, so padding between rows does not matter.
// A null or zero-sized picture gives an empty vector.
std::vector<std::uint8_t> DodiRerCapture::rgba(const ImageRef& picture) {
  if (!picture || picture->width() <= 0 || picture->height() <= 0) return {};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(picture->width()) * picture->height() * 4, 0);
  std::size_t at = 0;
  for (int y = 0; y < picture->height(); ++y) {
    const std::uint8_t* row = picture->row(y);
    for (int x = 0; x < picture->width(); ++x, at += 4) {
      out[at] = row[4 * x + 2];
      out[at + 1] = row[4 * x + 1];
      out[at + 2] = row[4 * x];
      out[at + 3] = row[4 * x + 3];
    }
  }
  return out;
}

int DodiRerCapture::quickInFlight() { return quickCount(); }

// Call it with no quick shot in flight: a shot still running takes one off the counter when it
// answers, after the counter has been set to 0.
void DodiRerCapture::resetForTesting() {
  records() = ScreenRecords{};
  quickCount() = 0;
  resetAsksForTesting();
}
