/*
 * Keeps the program's windows, their frames, focus and input handling in step with the window
 * backend, and paints each window's picture. A registry shared by the whole program lists the live
 * windows and holds the key, main and modal ones, so key and main status are registry entries and
 * not flags on a window. Showing, hiding and minimizing update a window's own flags and the
 * backend, then settle who has the keyboard. Input enters through sendEvent, which resolves title
 * bar buttons first, then the view under the pointer or the focused view; pointer moves go to
 * trackPointer. Delegates and views are called back in the middle of these steps, so state is
 * stored before a callback and often checked again after it.
 */
#include "platform/Window.h"

#include "platform/Canvas.h"
#include "platform/KeyViewLoop.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/TextLayout.h"
#include "platform/View.h"
#include "platform/WindowBackend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {
namespace {

// The window list holds plain pointers that the constructor adds and the destructor erases; it
// owns nothing. The key, main and modal entries are weak. modalResponse is empty while a modal
// session waits and holds a value once stopModal has answered it.
struct Registry {
  std::vector<Window*> windows;
  WeakRef<Window> key;
  WeakRef<Window> main;
  WeakRef<Window> modal;
  std::optional<int> modalResponse;
};

Registry& registry() {
  // Allocated once and never destroyed, so a window torn down during static destruction can still
  // reach it.
  static auto* shared = new Registry();
  return *shared;
}

// Upper limit for each side of the picture in pixels, checked in render before the sizes are cast
// to int.
constexpr double kLargestPixelSide = 16384;
// The title bar's buttons: 12 pt circles, the first centred 14 pt from the left edge, 20 pt apart.
constexpr double kTitleButtonDiameter = 12;
constexpr double kTitleButtonFirstCentre = 14;
constexpr double kTitleButtonPitch = 20;
// Room the title keeps clear of the buttons at either side, so it stays centred.
constexpr double kTitleClearance = 70;
constexpr double kWindowCornerRadius = 10;

Color titleButtonColor(Window::TitleButton button) {
  switch (button) {
    case Window::TitleButton::close: return Color::rgb(255, 95, 87);
    case Window::TitleButton::miniaturize: return Color::rgb(254, 188, 46);
    case Window::TitleButton::zoom: return Color::rgb(40, 200, 64);
  }
  // Reached only by a value outside the enumerators; it gets the close button's colour.
  return Color::rgb(255, 95, 87);
}

constexpr Window::TitleButton kTitleButtons[] = {Window::TitleButton::close, Window::TitleButton::miniaturize,
                                                 Window::TitleButton::zoom};

// Tests origin and size, so setFrame can refuse a NaN or infinite frame before it reaches layout
// or the backend.
bool isFinite(const Rect& r) {
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Posts at once, on the caller's stack, unlike the move and screen notices in setFrame. The number
// is 0 when the window has not been ordered in yet.
void announce(const char* name, const Window& window) {
  ValueDictionary info;
  info["window"] = Value(static_cast<std::int64_t>(window.windowNumber()));
  NotificationCenter::shared().post(Notification{name, {}, info});
}

}  // namespace

Window* SharedApplication::keyWindow() { return registry().key.get(); }
Window* SharedApplication::mainWindow() { return registry().main.get(); }
Window* SharedApplication::modalWindow() { return registry().modal.get(); }

// Blocks in a nested run loop until stopModal stores a response, then returns it. Sessions nest:
// the enclosing modal window is kept in a local and put back on the way out. The window is left on
// screen; ordering it out is up to the caller.
int SharedApplication::runModal(Window& window) {
  Registry& r = registry();
  // Weak, because the outer window may be destroyed while the inner session runs; the restored
  // entry is then empty.
  const WeakRef<Window> outer = r.modal;
  r.modal = &window;
  r.modalResponse.reset();
  window.makeKeyAndOrderFront();
  // The session runs in the modal-panel mode: default-mode timers wait until it ends.
  while (!r.modalResponse) RunLoop::main().runUntil(kDistantFuture, RunLoopMode::modalPanel);
  const int response = *r.modalResponse;
  // Cleared so that an enclosing runModal, which tests the same field, keeps waiting for its own
  // answer.
  r.modalResponse.reset();
  r.modal = outer;
  return response;
}

// Does nothing without a modal window. The response is stored before the loop is stopped, since
// runModal looks at it as soon as the loop returns.
void SharedApplication::stopModal(int response) {
  Registry& r = registry();
  if (!r.modal) return;
  r.modalResponse = response;
  RunLoop::main().stop();
}

// The style mask is set in the initializer because the frame computation reads it: a titled 400 by
// 300 content area gives a 400 by 328 frame. An empty view is installed at once, and the window
// joins the registry last.
Window::Window(const Rect& contentRect, unsigned styleMask) : styleMask_(styleMask) {
  frame_ = frameRectForContentRect(contentRect);
  setContentView(std::make_unique<View>());
  registry().windows.push_back(this);
}

// Takes the window out of everything that points to it. Key and main status are dropped without
// telling the delegate or choosing a successor. Children are detached, not closed or destroyed.
Window::~Window() {
  Registry& r = registry();
  if (r.key.get() == this) r.key = nullptr;
  if (r.main.get() == this) r.main = nullptr;
  std::erase(r.windows, this);
  if (Window* parent = parent_.get()) std::erase(parent->children_, this);
  for (Window* child : children_) child->parent_ = nullptr;
  WindowBackend::remove(*this);
  // The content view is destroyed after this body has run, so its pointer back to the window is
  // cleared first.
  if (contentView_) contentView_->hostWindow_ = nullptr;
}

// Returns a copy, so callers may create or destroy windows while walking it; the pointers in it
// are not kept valid.
std::vector<Window*> Window::all() { return registry().windows; }

Window* Window::withNumber(std::uint32_t number) {
  // Windows that were never ordered in all carry 0, so a search for it would find an arbitrary one
  // of them.
  if (number == 0) return nullptr;
  for (Window* window : registry().windows) {
    if (window->number_ == number) return window;
  }
  return nullptr;
}

// The view must not be null, as it is used right after the move. The old view is unhooked and told
// before it is destroyed; focus is dropped without a resign callback.
View& Window::setContentView(std::unique_ptr<View> view) {
  if (contentView_) {
    contentView_->hostWindow_ = nullptr;
    firstResponder_ = nullptr;
    contentView_->noteMovedToWindow();
  }
  contentView_ = std::move(view);
  contentView_->hostWindow_ = this;
  contentView_->noteMovedToWindow();
  // Sized only once the view belongs to this window. The origin is (0, 0) because the content
  // view's frame is relative to the window, not the screen.
  const Rect content = contentRectForFrameRect(frame_);
  contentView_->setFrame(Rect::make(0, 0, content.width(), content.height()));
  contentView_->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  return *contentView_;
}

Rect Window::contentRectForFrameRect(const Rect& frame) const {
  const bool hasTitleBar = isTitled() && !(styleMask_ & WindowStyle::fullSizeContentView);
  if (!hasTitleBar) return frame;
  // The title bar comes off the top, so the bottom edge is shared: a 400 by 328 frame leaves 400
  // by 300. A frame shorter than the bar gives height 0, and converting that back yields 28, not
  // the original height.
  return Rect::make(frame.minX(), frame.minY(), frame.width(), std::max(0.0, frame.height() - kTitleBarHeight));
}

Rect Window::frameRectForContentRect(const Rect& content) const {
  const bool hasTitleBar = isTitled() && !(styleMask_ & WindowStyle::fullSizeContentView);
  if (!hasTitleBar) return content;
  return Rect::make(content.minX(), content.minY(), content.width(), content.height() + kTitleBarHeight);
}

// The one place where the frame changes after construction; the other movers and resizers come
// through here. A non-finite frame is ignored and negative sizes become 0. The content view is
// resized before the backend is updated. The second argument has no effect.
void Window::setFrame(const Rect& frame, bool) {
  if (!isFinite(frame)) return;
  // Read before frame_ changes, because displayKey works out the screen from the current frame.
  const auto shownOn = displayKey();
  const Point oldOrigin = frame_.origin;
  frame_ = Rect::make(frame.minX(), frame.minY(), std::max(0.0, frame.width()), std::max(0.0, frame.height()));
  const Rect content = contentRectForFrameRect(frame_);
  if (contentView_) contentView_->setFrame(Rect::make(0, 0, content.width(), content.height()));
  WindowBackend::update(*this);
  if (number_ != 0 && (frame_.origin.x != oldOrigin.x || frame_.origin.y != oldOrigin.y)) {
    // Captures the number and not the window, which may be gone by the time the queue runs this.
    // The post is deferred, so observers don't run in the middle of a frame change.
    MainQueue::async([number = number_] {
      ValueDictionary info;
      info["window"] = Value(static_cast<std::int64_t>(number));
      NotificationCenter::shared().post(Notification{kDidMoveNotification, {}, info});
    });
  }
  if (number_ != 0 && displayKey() != shownOn) {
    MainQueue::async([number = number_] {
      ValueDictionary info;
      info["window"] = Value(static_cast<std::int64_t>(number));
      NotificationCenter::shared().post(Notification{kDidChangeScreenNotification, {}, info});
    });
  }
}

std::optional<std::pair<std::optional<std::uint32_t>, std::string>> Window::displayKey() const {
  const std::optional<Screen> shown = screen();
  if (!shown) return std::nullopt;
  return std::pair{shown->number, shown->uuid};
}

void Window::setFrameOrigin(Point origin) { setFrame(Rect{origin, frame_.size}); }

// Screen space is y up, so keeping the top means moving the bottom. Content at y 100 with height
// 300 has its top at 400; a new height of 200 puts its bottom at 200.
void Window::setContentSize(Size size) {
  const Rect content = contentRectForFrameRect(frame_);
  const double top = content.maxY();
  setFrame(frameRectForContentRect(Rect::make(content.minX(), top - size.height, size.width, size.height)));
}

void Window::contentViewDidResize() {
  if (!contentView_) return;
  // One the caller placed at an offset of its own stays where it was put, inside the window.
  const Rect placed = contentView_->frame();
  if (placed.minX() != 0 || placed.minY() != 0) return;
  const Size size = placed.size;
  const Rect content = contentRectForFrameRect(frame_);
  // A size that already matches ends here, so the content view's resize from setFrame or
  // setContentView does not set the frame again.
  if (size == content.size) return;
  setContentSize(size);
}

void Window::setLevel(int level) {
  level_ = level;
  WindowBackend::update(*this);
}

void Window::setAlphaValue(double alpha) {
  // Values outside the range are pulled in, 1.7 to 1 and -0.2 to 0. NaN and infinities give 1, a
  // fully opaque window.
  alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
  WindowBackend::update(*this);
}

void Window::setIgnoresMouseEvents(bool ignores) {
  ignoresMouse_ = ignores;
  WindowBackend::update(*this);
}

// The fallback is looked up on each call, so a window without its own appearance follows a change
// of the current one.
AppearanceName Window::effectiveAppearance() const { return appearance_.value_or(Appearance::current()); }

ColorSpace Window::colorSpace() const {
  if (colorSpace_) return *colorSpace_;
  if (const std::optional<Screen> shown = screen()) return shown->colorSpace;
  return ColorSpace::sRGB;
}

Rect Window::constrainFrameRect(const Rect& frame, const Screen*) const { return frame; }

bool Window::isKeyWindow() const { return registry().key.get() == this; }

bool Window::isMainWindow() const { return registry().main.get() == this; }

// Panel is found by a dynamic cast because the non-activating style counts only on a Panel; a
// plain Window with that bit set still needs the application to be active.
bool Window::drawsAsKey() const {
  if (!isKeyWindow()) return false;
  const auto* panel = dynamic_cast<const Panel*>(this);
  return SharedApplication::isActive() || (panel && panel->isNonactivating());
}

bool Window::drawsTitleBarActive() const { return drawsAsKey() || (isMainWindow() && SharedApplication::isActive()); }

// Does nothing while there is a key window, so callers must give up the old one first.
void Window::makeNextWindowKey() {
  if (SharedApplication::keyWindow()) return;
  // Asking for canBecomeMain as well is what leaves panels out, and the level test leaves out
  // windows at the menu bar's level and above. A minimized window still counts as visible, so it
  // needs its own test.
  const auto takes = [](const Window* window) {
    return window && window->visible_ && !window->miniaturized_ && window->level_ < WindowLevel::mainMenu &&
           window->canBecomeKey() && window->canBecomeMain();
  };
  Window* next = SharedApplication::mainWindow();
  if (!takes(next)) {
    next = nullptr;
    for (Window* window : SharedApplication::orderedWindows()) {
      if (takes(window)) {
        next = window;
        break;
      }
    }
  }
  if (!next) return;
  next->makeKey();
  next->makeMain();
}

// Ordering in comes first because it gives the window its number, which the notices from makeKey
// and makeMain carry.
void Window::makeKeyAndOrderFront() {
  orderFront();
  makeKey();
  if (canBecomeMain()) makeMain();
}

void Window::makeKey() {
  if (!canBecomeKey() || isKeyWindow()) return;
  Registry& r = registry();
  Window* previous = r.key.get();
  // Stored before the delegates are told, so both see the new key window. Either callback may move
  // the key status again, which is why isKeyWindow is asked before each later step.
  r.key = this;
  if (previous && previous->delegate_) previous->delegate_->windowDidResignKey(*previous);
  if (delegate_ && isKeyWindow()) delegate_->windowDidBecomeKey(*this);
  if (isKeyWindow()) announce(kDidBecomeKeyNotification, *this);
}

void Window::makeMain() {
  if (!canBecomeMain() || isMainWindow()) return;
  registry().main = this;
  announce(kDidBecomeMainNotification, *this);
}

// Leaves visible_ set, so isVisible stays true in the Dock and deminiaturize knows to bring the
// window back.
void Window::miniaturize() {
  if (miniaturized_) return;
  // Set before a successor is sought, or makeNextWindowKey could pick this same window.
  miniaturized_ = true;
  WindowBackend::orderOut(*this);
  if (registry().main.get() == this) registry().main = nullptr;
  const bool wasKey = isKeyWindow();
  // Must precede makeNextWindowKey, which returns at once while a key window exists.
  resignKey();
  if (wasKey && SharedApplication::isActive()) makeNextWindowKey();
}

void Window::deminiaturize() {
  if (!miniaturized_) return;
  // A window ordered out while minimized is not shown again; only its flag is cleared.
  if (visible_) orderIn();
  miniaturized_ = false;
}

void Window::resignKey() {
  if (!isKeyWindow()) return;
  // Cleared before the callback, so a delegate that asks sees no key window, or may make another
  // one key.
  registry().key = nullptr;
  if (delegate_) delegate_->windowDidResignKey(*this);
}

// The shared path for showing a window or raising it again. It does not touch key or main status.
void Window::orderIn() {
  const std::optional<Screen> shown = screen();
  // Done before the backend shows the window, so it first appears at its constrained frame. A
  // subclass may move it here; the base version returns the same frame and setFrame is skipped.
  if (const Rect kept = constrainFrameRect(frame_, shown ? &*shown : nullptr); kept != frame_) setFrame(kept);
  number_ = WindowBackend::orderIn(*this);
  visible_ = true;
  miniaturized_ = false;
  // An explicit order in cancels the pending return from a deactivation.
  hiddenByDeactivation_ = false;
  // Child windows stay just above their parent.
  for (Window* child : children_) {
    if (child->visible_) child->orderIn();
  }
}

void Window::orderFront() { orderIn(); }

void Window::orderFrontRegardless() { orderIn(); }

void Window::orderOut() {
  // Cleared even when the window is already hidden: ordering out a window that deactivation hid
  // means it must not come back on activation.
  hiddenByDeactivation_ = false;
  if (!visible_) return;
  visible_ = false;
  WindowBackend::orderOut(*this);
  // Children lose their visible flag too, so showing the parent again does not bring them back;
  // each has to be ordered in itself.
  for (Window* child : children_) child->orderOut();
  if (registry().main.get() == this) registry().main = nullptr;
  // With visible_ already false nothing counts as under the pointer, so views the pointer was in
  // get their exit and the cursor returns to the arrow.
  trackPointer(std::nullopt, Event{});
  const bool wasKey = isKeyWindow();
  resignKey();
  // The keyboard goes on to the program's next window, as when the system closes a key window.
  if (wasKey && SharedApplication::isActive()) makeNextWindowKey();
}

void Window::applicationActivationChanged(bool active) {
  // A copy: ordering windows in and out may make or drop windows.
  const std::vector<Window*> windows = registry().windows;
  // Weak references, because ordering one window in or out can run delegate code that destroys
  // another one in the list.
  std::vector<WeakRef<Window>> affected;
  for (Window* window : windows) {
    const bool hides = !active && window->hidesOnDeactivate_ && window->visible_;
    if (hides || (active && window->hiddenByDeactivation_)) affected.emplace_back(window);
  }
  for (const WeakRef<Window>& weak : affected) {
    Window* window = weak.get();
    if (!window) continue;
    if (active) {
      window->orderFrontRegardless();
      continue;
    }
    window->orderOut();
    // Set after orderOut, which clears it. The flag is what marks the window for return on the
    // next activation.
    window->hiddenByDeactivation_ = true;
  }
}

void Window::close() {
  if (delegate_) delegate_->windowWillClose(*this);
  orderOut();
}

void Window::performClose() {
  if (!isTitleButtonEnabled(TitleButton::close)) return;
  if (delegate_ && !delegate_->windowShouldClose(*this)) return;
  close();
}

void Window::performMiniaturize() {
  if (isTitleButtonEnabled(TitleButton::miniaturize)) miniaturize();
}

// A saved earlier frame is what makes the window zoomed. Moving or resizing it meanwhile does not
// clear that, so the next zoom still goes back to the frame saved here.
void Window::performZoom() {
  if (!isTitleButtonEnabled(TitleButton::zoom)) return;
  if (unzoomedFrame_) {
    const Rect earlier = *unzoomedFrame_;
    unzoomedFrame_.reset();
    setFrame(earlier);
    return;
  }
  const std::optional<Screen> shown = screen();
  // Without a usable screen nothing is saved, so the window does not count as zoomed.
  if (!shown || shown->visibleFrame.isEmpty()) return;
  unzoomedFrame_ = frame_;
  setFrame(shown->visibleFrame);
}

bool Window::isTitleButtonEnabled(TitleButton button) const {
  if (!isTitled()) return false;
  switch (button) {
    case TitleButton::close: return (styleMask_ & WindowStyle::closable) != 0;
    case TitleButton::miniaturize: return (styleMask_ & WindowStyle::miniaturizable) != 0;
    case TitleButton::zoom: return (styleMask_ & WindowStyle::resizable) != 0;
  }
  return false;
}

// Derived from the frame's top edge, as window space is y up. In a window 300 high the close
// button spans x 8 to 20 and y 280 to 292; the next two start at x 28 and 48.
Rect Window::titleButtonFrame(TitleButton button) const {
  if (!isTitled()) return Rect{};
  const double centreX = kTitleButtonFirstCentre + kTitleButtonPitch * static_cast<double>(static_cast<int>(button));
  const double centreFromTop = kTitleBarHeight / 2;
  return Rect::make(centreX - kTitleButtonDiameter / 2, frame_.height() - centreFromTop - kTitleButtonDiameter / 2,
                    kTitleButtonDiameter, kTitleButtonDiameter);
}

std::optional<Window::TitleButton> Window::titleButtonAt(Point inWindow) const {
  for (const TitleButton button : kTitleButtons) {
    // A little slack around each circle, as a finger-sized target.
    if (titleButtonFrame(button).insetBy(-2, -2).contains(inWindow)) return button;
  }
  return std::nullopt;
}

// A refused view leaves the focus where it was, and choosing the focused view again succeeds
// without callbacks. The previous view cannot object.
bool Window::makeFirstResponder(View* view) {
  if (view && (view->window() != this || !view->acceptsFirstResponder())) return false;
  View* previous = firstResponder_.get();
  if (previous == view) return true;
  // Stored before both callbacks, so a view that asks the window during them sees the new
  // responder.
  firstResponder_ = view;
  if (previous) previous->didResignFirstResponder();
  if (view) view->didBecomeFirstResponder();
  return true;
}

// Drops the focus when it lies within the given view's tree, clearing it before the resign
// callback.
void Window::forgetView(View& view) {
  if (View* responder = firstResponder_.get(); responder && responder->isDescendantOf(view)) {
    firstResponder_ = nullptr;
    responder->didResignFirstResponder();
  }
}

void Window::center() {
  std::optional<Screen> on = screen();
  if (!on) on = Screens::main();
  if (!on) return;
  const Rect visible = on->visibleFrame;
  // For a visible area 900 high and a window 600 high, 300 is spare: 100 goes above and 200 below.
  // A taller window has no spare, so its top meets the area's top.
  const double spare = std::max(0.0, visible.height() - frame_.height());
  setFrameOrigin({visible.midX() - frame_.width() / 2, visible.maxY() - spare / 3 - frame_.height()});
}

std::optional<Screen> Window::screen() const {
  std::optional<Screen> best;
  double bestArea = 0;
  for (const Screen& candidate : Screens::all()) {
    const Rect overlap = candidate.frame.intersection(frame_);
    const double area = overlap.width() * overlap.height();
    // Strictly greater, so on a tie the earlier screen wins, and a window with no area or off
    // every display has no screen.
    if (area > bestArea) {
      bestArea = area;
      best = candidate;
    }
  }
  return best;
}

Rect Window::convertRectToScreen(const Rect& inWindow) const { return inWindow.offsetBy(frame_.minX(), frame_.minY()); }

Point Window::convertPointFromScreen(Point onScreen) const {
  return Point{onScreen.x - frame_.minX(), onScreen.y - frame_.minY()};
}

Point Window::convertPointToScreen(Point inWindow) const {
  return Point{inWindow.x + frame_.minX(), inWindow.y + frame_.minY()};
}

// Adding a child twice does nothing, so the list holds no duplicates, and a child of another
// window leaves that one first. The parent does not own the child.
void Window::addChildWindow(Window& child) {
  if (&child == this || child.parent_.get() == this) return;
  if (Window* old = child.parent_.get()) old->removeChildWindow(child);
  child.parent_ = this;
  children_.push_back(&child);
  if (visible_ && child.visible_) child.orderIn();
}

void Window::removeChildWindow(Window& child) {
  if (child.parent_.get() != this) return;
  child.parent_ = nullptr;
  std::erase(children_, &child);
}

void Window::sendEvent(const Event& event) {
  if (!contentView_) return;
  const Rect content = contentRectForFrameRect(frame_);
  // The content rectangle shares the frame's bottom edge, so this offset comes out as 0 and window
  // and content points agree.
  const Point inContent{event.locationInWindow.x, event.locationInWindow.y - (content.minY() - frame_.minY())};
  switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown: {
      // Recorded on the press and acted on at release. The press is taken even over a disabled
      // button, and no view hears of it.
      if (event.type == EventType::leftMouseDown) {
        // The title bar's buttons take the first click, as the system's do.
        pressedTitleButton_ = titleButtonAt(event.locationInWindow);
        if (pressedTitleButton_) {
          if (!isKeyWindow()) makeKey();
          if (canBecomeMain()) makeMain();
          return;
        }
      }
      View* hit = contentView_->hitTest(inContent);
      // A panel that becomes key only if needed does so for a view that takes the keyboard.
      const auto* panel = dynamic_cast<const Panel*>(this);
      const bool staysUnkey = panel && panel->becomesKeyOnlyIfNeeded() && !(hit && hit->takesFocusOnClick());
      const bool becomesKey = !isKeyWindow() && canBecomeKey() && !staysUnkey;
      // A first click, one that activates the program or makes the window key, reaches only a
      // view that accepts the first mouse; otherwise it only brings the window forward.
      const bool activates = clickActivatesApplication() && !SharedApplication::isActive();
      // Worked out before makeKey below, after which the window would be key and the click would
      // no longer look like a first one. Right and other buttons are never held back.
      const bool firstMouse = event.type == EventType::leftMouseDown && (activates || becomesKey);
      if (becomesKey) {
        makeKey();
        if (canBecomeMain()) makeMain();
      }
      // The clicked window comes in front of the program's others, as the system orders it.
      if (becomesKey || activates) orderFront();
      // Forgets any earlier press, so when a first click is withheld the matching release reaches
      // no view either.
      mouseDownView_ = nullptr;
      if (firstMouse && !(hit && hit->acceptsFirstMouse(event))) return;
      if (hit && hit->takesFocusOnClick()) makeFirstResponder(hit);
      mouseDownView_ = hit;
      if (!hit) return;
      if (event.type == EventType::rightMouseDown) {
        hit->rightMouseDown(event);
      } else {
        hit->mouseDown(event);
      }
      return;
    }
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp: {
      // Any button's release ends the press, but only a left release over the same button acts on
      // it.
      if (const auto pressed = std::exchange(pressedTitleButton_, std::nullopt)) {
        // A button acts when the pointer comes up over it, as the system's do.
        if (event.type != EventType::leftMouseUp || titleButtonAt(event.locationInWindow) != pressed) return;
        switch (*pressed) {
          case TitleButton::close: performClose(); break;
          case TitleButton::miniaturize: performMiniaturize(); break;
          case TitleButton::zoom: performZoom(); break;
        }
        return;
      }
      // The release goes to the view that took the press, wherever the pointer is now. The
      // reference is weak, so a view destroyed in between gets nothing.
      View* target = mouseDownView_.get();
      mouseDownView_ = nullptr;
      if (!target) return;
      if (event.type == EventType::rightMouseUp) {
        target->rightMouseUp(event);
      } else {
        target->mouseUp(event);
      }
      return;
    }
    case EventType::mouseMoved:
      trackPointer(event.locationInWindow, event);
      return;
    case EventType::scrollWheel:
      if (View* hit = contentView_->hitTest(inContent)) hit->scrollWheel(event);
      return;
    case EventType::keyDown: {
      // The application has offered the key as an equivalent already, to this window's views
      // and then to the main menu; here it goes to the first responder.
      View* responder = firstResponder_.get();
      // A view that answers true has used the key; otherwise Tab moves the focus, Shift reversing
      // it, and Escape cancels. Tab with Command or Option does nothing here.
      if (responder && responder->keyDown(event)) return;
      if (event.keyCode == KeyCode::tab && !(event.modifierFlags & (ModifierFlag::command | ModifierFlag::option))) {
        (void)KeyViewLoop::select(*this, (event.modifierFlags & ModifierFlag::shift) == 0);
        return;
      }
      if (event.keyCode == KeyCode::escape) cancelOperation();
      return;
    }
    default:
      return;
  }
}

bool Window::clickActivatesApplication() const {
  const auto* panel = dynamic_cast<const Panel*>(this);
  return !(panel && panel->isNonactivating()) && level_ < WindowLevel::mainMenu;
}

bool Window::performKeyEquivalent(const Event& event) {
  return contentView_ && contentView_->performKeyEquivalent(event);
}

namespace {

// The cursor of the frontmost shown view whose rectangle holds the point, each view's
// rectangles asked for afresh.
std::optional<Cursor> cursorAt(View& view, Point inWindow) {
  if (view.isHidden()) return std::nullopt;
  for (auto child = view.subviews().rbegin(); child != view.subviews().rend(); ++child) {
    // Children are asked from last to first, since later subviews lie in front. The view's own
    // rectangles count only when no child answers.
    if (const auto found = cursorAt(**child, inWindow)) return found;
  }
  view.discardCursorRects();
  view.resetCursorRects();
  const Rect visible = view.visibleRect();
  const Point point = view.convertFromWindow(inWindow);
  if (!visible.contains(point)) return std::nullopt;
  const auto& rects = view.cursorRects();
  // Where rectangles overlap, the one added last wins.
  for (auto rect = rects.rbegin(); rect != rects.rend(); ++rect) {
    if (rect->rect.contains(point)) return rect->cursor;
  }
  return std::nullopt;
}

}  // namespace

// Finds the tracking areas now holding the pointer, compares them with those from the last call
// and sends exits, then entries and moves. An empty point, a hidden window or a missing content
// view leaves none inside, so every earlier area is exited.
void Window::trackPointer(std::optional<Point> inWindow, const Event& event) {
  cursorUnderPointer_ = inWindow && visible_ && contentView_ ? cursorAt(*contentView_, *inWindow).value_or(Cursor::arrow)
                                                           : Cursor::arrow;
  std::vector<Inside> nowInside;
  const bool appActive = SharedApplication::isActive();
  // Every visible view with tracking areas, front views last so they hear the pointer last.
  std::vector<View*> pending;
  if (inWindow && visible_ && contentView_) pending.push_back(contentView_.get());
  while (!pending.empty()) {
    View* view = pending.back();
    pending.pop_back();
    // Skips the whole subtree, as its children are never pushed.
    if (view->isHidden()) continue;
    for (const TrackingArea& area : view->trackingAreas()) {
      const bool active = (area.options & TrackingOption::activeAlways) ||
                          ((area.options & TrackingOption::activeInKeyWindow) && isKeyWindow()) ||
                          ((area.options & TrackingOption::activeInActiveApp) && appActive);
      if (!active) continue;
      const Rect rect = (area.options & TrackingOption::inVisibleRect) ? view->visibleRect() : area.rect;
      if (rect.contains(view->convertFromWindow(*inWindow))) nowInside.push_back(Inside{view, area.id});
    }
    for (const auto& child : view->subviews()) pending.push_back(child.get());
  }
  const auto contains = [](const std::vector<Inside>& list, const Inside& entry) {
    return std::ranges::any_of(list, [&](const Inside& other) {
      return other.view.get() == entry.view.get() && other.area == entry.area;
    });
  };
  // The new set is stored before any view is called, so a nested trackPointer call compares
  // against current state.
  const std::vector<Inside> before = std::exchange(insideAreas_, nowInside);
  Event tracked = event;
  for (const Inside& old : before) {
    View* view = old.view.get();
    if (view && !contains(nowInside, old)) {
      tracked.type = EventType::mouseExited;
      view->mouseExited(tracked);
    }
  }
  for (const Inside& entry : nowInside) {
    View* view = entry.view.get();
    if (!view) continue;
    // Looked up again by id, because an earlier callback may have removed or replaced the view's
    // areas.
    const auto* area = [&]() -> const TrackingArea* {
      for (const TrackingArea& a : view->trackingAreas()) {
        if (a.id == entry.area) return &a;
      }
      return nullptr;
    }();
    if (!area) continue;
    // Copied out, since mouseEntered may change the view's areas and leave the pointer dangling.
    // The view itself is checked again for the same reason.
    const unsigned options = area->options;
    if (!contains(before, entry) && (options & TrackingOption::mouseEnteredAndExited)) {
      tracked.type = EventType::mouseEntered;
      view->mouseEntered(tracked);
    }
    if (entry.view.get() && (options & TrackingOption::mouseMoved)) {
      tracked.type = EventType::mouseMoved;
      view->mouseMoved(tracked);
    }
  }
}

// Paints from back to front into a canvas whose y runs down. Returns null for an unusable scale,
// an empty picture or one too large: 800 by 600 pt at scale 2 gives 1600 by 1200 pixels, while
// 8193 pt at scale 2 needs 16386 and is refused.
ImageRef Window::render(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return nullptr;
  // Rounded up so that a fractional edge still gets a pixel: 100.5 pt at scale 1 makes 101.
  const double width = std::ceil(frame_.width() * scale);
  const double height = std::ceil(frame_.height() * scale);
  if (!(width >= 1 && height >= 1) || width > kLargestPixelSide || height > kLargestPixelSide) return nullptr;
  Canvas canvas(static_cast<int>(width), static_cast<int>(height), scale, colorSpace());
  const AppearanceName appearance = effectiveAppearance();
  const Rect whole = Rect::make(0, 0, frame_.width(), frame_.height());
  // A titled window is rounded at all four corners; what lies outside them stays clear.
  if (isTitled()) canvas.clipRoundedRect(whole, kWindowCornerRadius);
  if (opaque_) canvas.fillRect(whole, background_.resolve(appearance));
  const Rect content = contentRectForFrameRect(frame_);
  // Zero for an untitled window and for full-size content, so those get no title strip or
  // separator.
  const double titleHeight = frame_.height() - content.height();
  if (titleHeight > 0) {
    canvas.fillRect(Rect::make(0, 0, frame_.width(), titleHeight), Appearance::resolve(NamedColor::windowBackground, appearance));
    // One device pixel at the foot of the title bar: at scale 2 it starts at 27.5 and is 0.5 pt
    // high.
    canvas.fillRect(Rect::make(0, titleHeight - 1 / scale, frame_.width(), 1 / scale),
                    Appearance::resolve(NamedColor::separator, appearance));
  }
  if (contentView_) {
    // Held for this block only: the title bar drawn afterwards works in whole-window coordinates
    // and must not be shifted down.
    auto saved = canvas.save();
    canvas.translate(0, titleHeight);
    contentView_->drawTree(canvas);
  }
  // The buttons and the title lie over a full-size content view too.
  if (isTitled()) drawTitleBar(canvas, titleHeight > 0 ? titleHeight : kTitleBarHeight, appearance);
  return canvas.finish();
}

void Window::drawTitleBar(Canvas& canvas, double titleHeight, AppearanceName appearance) const {
  const bool dark = Appearance::bestMatch(appearance, {AppearanceName::aqua, AppearanceName::darkAqua}) == AppearanceName::darkAqua;
  const bool active = drawsTitleBarActive();
  for (const TitleButton button : kTitleButtons) {
    const Rect box = titleButtonFrame(button);
    // Window space is y up; the picture is y down.
    const Rect circle = Rect::make(box.minX(), frame_.height() - box.maxY(), box.width(), box.height());
    const bool enabled = isTitleButtonEnabled(button);
    Color fill = titleButtonColor(button);
    if (!enabled) {
      fill = dark ? Color::white(0.12) : Color::black(0.06);
    } else if (!active) {
      fill = dark ? Color::white(0.25) : Color::rgb(205, 205, 205);
    }
    canvas.fillOval(circle, fill);
    const Color rim = enabled && active ? Color::black(0.12) : dark ? Color::white(0.15) : Color::black(0.12);
    canvas.strokeArc(Point{circle.midX(), circle.midY()}, circle.width() / 2 - 0.25, 0, 2 * 3.14159265358979323846, rim, 0.5,
                     false);
  }
  if (title_.empty()) return;
  const Font font = TextLayout::systemFont();
  const double room = frame_.width() - 2 * kTitleClearance;
  // A 400 pt window leaves 260 pt for the title. Below 140 pt the room turns negative and is
  // raised to 0 before truncating.
  const std::string shown = TextLayout::width(title_, font) <= room ? title_ : TextLayout::truncateTail(title_, font, std::max(0.0, room));
  // Measured again because the text may have been shortened, and the centring below needs the
  // width actually drawn.
  const double textWidth = TextLayout::width(shown, font);
  // With a 12 pt ascent in a 28 pt bar this gives 14 + 6 - 1 = 19, rounded to a whole point.
  const double baseline = std::round(titleHeight / 2 + TextLayout::ascent(font) / 2 - 1);
  canvas.drawText(shown, Point{(frame_.width() - textWidth) / 2, baseline}, font,
                  Appearance::resolve(active ? NamedColor::label : NamedColor::secondaryLabel, appearance));
}

// Replaces whatever level was set before: turning floating off returns the panel to the normal
// level, not to an earlier custom one.
void Panel::setFloatingPanel(bool floating) {
  floatingPanel_ = floating;
  setLevel(floating ? WindowLevel::floating : WindowLevel::normal);
}

}  // namespace platform
