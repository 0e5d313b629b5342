/*
 * Polls the diagnostics folder on a timer and acts on what it finds: filming the bars, rendering
 * sample texts, overriding the mail icon's count, and moving bar items with synthetic
 * Command-drags. Each tick runs checkArrangeFile, which goes through the requests in turn. A drag
 * run outlasts its tick: checkDragRequest starts it, arrangeNext calls itself again after each
 * drag, and finishArrange closes it, linked by delayed calls on the main queue. arranging_ stays
 * set for that whole time, so ticks in between cannot start a second run.
 */
#include "launch/diagnostics/DiagnosticRequests.h"

#include "app/DodiRerDiag.h"
#include "app/DodiRerDiagLook.h"
#include "app/UnicodeText.h"
#include "launch/diagnostics/ArrangeRequestLogic.h"
#include "launch/diagnostics/DodiRerDiagLookText.h"
#include "mail/controller/GmailController.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemEvents.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

namespace {

constexpr platform::TimeInterval kArrangeFileInterval = 2;

constexpr const char* kLookRequest = "LOOK";
constexpr const char* kMailCountRequest = "TEST_MAILCOUNT";
constexpr const char* kDragRequest = "DRAG";
constexpr double kLookFilmSeconds = 3;
// Waited before the first drag of every run, whether or not the bar had to be revealed.
constexpr platform::TimeInterval kRevealSettle = 2.5;
constexpr platform::TimeInterval kBetweenDrags = 1.2;
constexpr platform::TimeInterval kBeforeDoneLine = 1.0;
// Limits how long an unresponsive application can hold up the main thread on an Accessibility
// request.
constexpr platform::TimeInterval kForeignFrameTimeout = 0.3;
// The drag runs along this y in global points, inside every bar.
constexpr double kDragY = 12;
// The drop point lies this far inside the anchor's left edge: for an anchor starting at 200 the
// button is released at 203.
constexpr double kAnchorInset = 3;

void removeRequest(const std::string& folder, const std::string& name) {
  (void)platform::Files::remove(folder + "/" + name);  // a request left behind is acted on again
}

// The modifier travels in the event's own flags, so no Command key has to be down. Posting at the
// HID tap puts the event in where hardware input enters.
void post(platform::EventType type, platform::Point at, std::uint64_t flags) {
  platform::SystemEvent event;
  event.type = static_cast<std::uint32_t>(type);
  event.location = at;
  event.flags = flags;
  platform::SystemEvents::post(platform::EventTapLocation::hid, event);
}

// One Command-drag as a user makes it, blocking while it runs (about 1.3 s).
void postCommandDrag(double from, double to) {
  using platform::EventType;
  constexpr std::uint64_t command = platform::ModifierFlag::command;
  // A freshly created event carries the current pointer position. It has to be read before the
  // first move below, or the pointer would be returned to the start of the drag.
  const auto fresh = platform::SystemEvents::create();
  const platform::Point back = fresh ? fresh->location : platform::Point{from, kDragY};
  // The pointer is brought over the item without Command first, so the press that follows lands on
  // it.
  post(EventType::mouseMoved, {from, kDragY}, 0);
  platform::sleepFor(0.08);
  post(EventType::leftMouseDown, {from, kDragY}, command);
  platform::sleepFor(0.15);
  // 25 steps of 0.025 s take about 0.63 s; with the pauses of 0.08, 0.15, 0.15 and 0.3 s that
  // makes the 1.3 s stated above.
  for (const double x : ArrangeRequestLogic::dragSteps(from, to)) {
    post(EventType::leftMouseDragged, {x, kDragY}, command);
    platform::sleepFor(0.025);
  }
  platform::sleepFor(0.15);
  post(EventType::leftMouseUp, {to, kDragY}, command);
  platform::sleepFor(0.3);
  post(EventType::mouseMoved, back, 0);
}

// The first item of another application's on the bar, read through Accessibility.
std::optional<platform::Rect> foreignItemFrame(const std::string& bundleIdentifier) {
  // When several processes share the identifier, the first one listed is asked.
  const auto running = platform::Workspace::runningApplications(bundleIdentifier);
  if (running.empty()) return std::nullopt;
  platform::AXElement application = platform::AXElement::application(running.front().processIdentifier);
  application.setMessagingTimeout(kForeignFrameTimeout);
  const auto extras = application.attribute("AXExtrasDodiRer");
  if (!extras || !extras->element()) return std::nullopt;
  const auto children = extras->element()->attribute("AXChildren");
  const auto items = children ? children->elements() : std::nullopt;
  if (!items) return std::nullopt;
  for (const platform::AXElement& child : *items) {
    const auto position = child.attribute("AXPosition");
    const auto size = child.attribute("AXSize");
    const auto at = position ? position->point() : std::nullopt;
    const auto extent = size ? size->size() : std::nullopt;
    if (!at || !extent) continue;
    // Accessibility positions count down from the top of the main screen, so a small y means the
    // item sits at its top edge. Items further down or without width are passed over.
    if (at->y < 5 && extent->width > 0) return platform::Rect{*at, *extent};
  }
  return std::nullopt;
}

// A callback that runs `body` on the requests while they live.
template <class Body>
auto weakly(DiagnosticRequests& requests, Body body) {
  // Timers and delayed calls may fire after the object has gone; the call then does nothing. The
  // open argument list lets one helper serve callbacks with and without arguments.
  return [weak = platform::WeakRef<DiagnosticRequests>(&requests), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

DiagnosticRequests::DiagnosticRequests(Needs needs) : needs_(std::move(needs)) {}

DiagnosticRequests::~DiagnosticRequests() {
  // The run loop keeps a repeating timer; a released family must not leave it ticking.
  if (watchTimer_) watchTimer_->invalidate();
}

// Can be called repeatedly: a second call keeps the existing timer, and a call made while
// diagnostics are off leaves it open to start the watch later.
void DiagnosticRequests::startWatching() {
  if (!watchTimer_ && DodiRerDiag::isOn()) {
    watchTimer_ = platform::Timer::scheduled(
        kArrangeFileInterval, true, weakly(*this, [](DiagnosticRequests& self, platform::Timer&) { self.checkArrangeFile(); }));
  }
}

void DiagnosticRequests::checkArrangeFile() {
  // The timer goes on ticking when diagnostics are switched off later, so each tick asks again.
  if (!DodiRerDiag::isOn()) return;
  const std::string folder = DodiRerDiag::dir();

  DodiRerManagerController* manager = needs_.manager();
  // Only a successful read matters, not the content, so an empty file works. The request is used
  // up even when there is no manager or cover to film with.
  if (ArrangeRequestLogic::readRequest(folder, kLookRequest)) {
    removeRequest(folder, kLookRequest);
    if (manager && manager->cover) manager->cover->filmBarsNow(true, kLookFilmSeconds);
  }

  // Stays empty without a manager. The callback asks for the manager again when it runs and does
  // not keep this pointer.
  std::function<void(platform::Menu&)> buildChevronMenu;
  if (manager) {
    buildChevronMenu = weakly(*this, [](DiagnosticRequests& self, platform::Menu& menu) {
      if (DodiRerManagerController* live = self.needs_.manager()) live->menuNeedsUpdate(menu);
    });
  }
  DodiRerDiagLook::renderTextIfAsked(buildChevronMenu);

  checkMailCountRequest(folder);
  checkDragRequest(folder);
}

// A request that cannot be acted on counts as no request: the real count comes back.
void DiagnosticRequests::checkMailCountRequest(const std::string& folder) {
  // Unlike the other requests this file is not removed: it holds the test count for as long as it
  // exists, and deleting it brings the real count back on the next tick.
  const auto text = ArrangeRequestLogic::readRequest(folder, kMailCountRequest);
  const std::optional<int> count =
      text && UnicodeText::isValidUtf8(*text) ? ArrangeRequestLogic::mailCount(*text) : std::nullopt;
  mail::GmailController* mail = needs_.mail();
  if (!count) {
    // Without a test count in force there is nothing to undo, which keeps ordinary ticks from
    // logging and redrawing.
    if (!mail || !mail->testUnreadCount) return;
    mail->testUnreadCount.reset();
    DodiRerDiag::line(ArrangeRequestLogic::realMailCountLine());
    mail->updateIcon();
    return;
  }
  const std::optional<int> current = mail ? mail->testUnreadCount : std::nullopt;
  // The file is read again on every tick, so an unchanged number must end here or the icon would
  // be updated each time.
  if (current == count) return;
  DodiRerDiag::line(ArrangeRequestLogic::mailCountLine(*count));
  if (!mail) return;
  mail->testUnreadCount = count;
  mail->updateIcon();
}

void DiagnosticRequests::checkDragRequest(const std::string& folder) {
  // The file is left in place during a run or a re-home, so a later tick picks it up.
  if (arranging_ || needs_.rehomeRunning()) return;
  const auto text = ArrangeRequestLogic::readRequest(folder, kDragRequest);
  if (!text || !UnicodeText::isValidUtf8(*text)) return;
  auto pairs = ArrangeRequestLogic::dragPairs(*text);
  // Readable text without a single valid pair would never lead to a drag, so the request is
  // dropped at once.
  if (pairs.empty()) {
    removeRequest(folder, kDragRequest);
    return;
  }
  // The drags take the pointer away: they wait for a user who has stepped away.
  const double idle = platform::EventSource::secondsSinceLastEventType(platform::EventSourceStateID::hidSystemState,
                                                                       platform::EventSource::kAnyInputEventType);
  // The request stays on disk and is tried again next tick: at 29 s idle it waits, from 30 s on it
  // runs.
  if (idle < ArrangeRequestLogic::kIdleBeforeDrags) return;
  // Removed before the run begins, so the same request is not started again once arranging_ is
  // cleared.
  removeRequest(folder, kDragRequest);
  arranging_ = true;
  DodiRerDiag::line(ArrangeRequestLogic::startLine(pairs, idle));
  DodiRerManagerController* manager = needs_.manager();
  // Items are brought out of a collapsed bar first; their frames are read only after the settle
  // delay.
  if (manager && manager->collapsed()) {
    manager->hideReveal().setUserRevealedAt(platform::Clock::now());
    manager->reveal(__LINE__);
  }
  (void)platform::MainQueue::asyncAfter(kRevealSettle, weakly(*this, [pairs = std::move(pairs)](DiagnosticRequests& self) {
                                          self.arrangeNext(pairs);
                                        }));
}

// Handles at most one drag per call. With pairs A, B, C where A has no frame, it logs A as
// skipped, drags B, and schedules itself with only C. The list is taken by value because it is cut
// down here.
void DiagnosticRequests::arrangeNext(std::vector<std::pair<std::string, std::string>> pairs) {
  std::size_t next = 0;
  for (; next < pairs.size(); ++next) {
    const auto& [moving, anchor] = pairs[next];
    // Frames are looked up right before each drag, since the drags before it may have shifted the
    // items.
    const std::optional<platform::Rect> movingFrame = arrangeFrame(moving);
    const std::optional<platform::Rect> anchorFrame = movingFrame ? arrangeFrame(anchor) : std::nullopt;
    if (!movingFrame || !anchorFrame) {
      DodiRerDiag::line(ArrangeRequestLogic::skippedLine(moving, anchor));
      continue;
    }
    // Grabs the item at its middle: one spanning 100 to 130 with an anchor at 200 is dragged from
    // 115 to 203.
    postCommandDrag(movingFrame->midX(), anchorFrame->minX() + kAnchorInset);
    DodiRerDiag::line(
        ArrangeRequestLogic::draggedLine(moving, movingFrame->minX(), movingFrame->maxX(), anchor, anchorFrame->minX()));
    // Drops the skipped pairs along with the one just dragged. `moving` and `anchor` refer into
    // this vector, so they must not be used after this.
    pairs.erase(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(next) + 1);
    (void)platform::MainQueue::asyncAfter(kBetweenDrags, weakly(*this, [rest = std::move(pairs)](DiagnosticRequests& self) {
                                            self.arrangeNext(rest);
                                          }));
    return;
  }
  (void)platform::MainQueue::asyncAfter(kBeforeDoneLine, weakly(*this, [](DiagnosticRequests& self) { self.finishArrange(); }));
}

void DiagnosticRequests::finishArrange() {
  // The order is read before the bar may collapse again below.
  DodiRerDiag::line(ArrangeRequestLogic::doneLine(needs_.currentFullLayout()));
  DodiRerManagerController* manager = needs_.manager();
  // Collapses whenever hiding is armed, even if the bar was already open when the run began.
  if (manager && !manager->collapsed() && HideSettings::hideArmed()) {
    manager->collapse(true, false, nullptr);
  }
  // Cleared last; from here on a tick may accept a new drag request.
  arranging_ = false;
}

std::optional<platform::Rect> DiagnosticRequests::arrangeFrame(const std::string& name) {
  constexpr std::string_view kForeignPrefix = "app:";
  if (name.starts_with(kForeignPrefix)) return foreignItemFrame(name.substr(kForeignPrefix.size()));
  for (const OwnStatusItem& own : needs_.ownStatusItems()) {
    // The first item with this id decides: if it has no window or no width the answer is none, and
    // later items are not tried.
    if (own.id != name) continue;
    platform::StatusButton* button = own.item ? own.item->button() : nullptr;
    platform::Window* window = button ? button->window() : nullptr;
    if (!window) return std::nullopt;
    const platform::Rect frame = window->frame();
    if (frame.width() > 0) return frame;
    return std::nullopt;
  }
  return std::nullopt;
}
