#pragma once

#include "platform/EventMonitor.h"
#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <memory>
#include <optional>

namespace platform {

class Panel;
class Popover;
class StatusButton;
class View;
class ViewController;
class Window;

// How a popover closes by itself: never (application-defined), on any click outside it, in
// this program or another one, the menu bar included (transient), or on a click elsewhere in
// this program only (semitransient).
enum class PopoverBehavior { applicationDefined, transient, semitransient };
enum class RectEdge { minX, minY, maxX, maxY };

class PopoverDelegate {
 public:
  virtual ~PopoverDelegate() = default;
  virtual void popoverWillShow(Popover&) {}
  virtual void popoverWillClose(Popover&) {}
  virtual void popoverDidClose(Popover&) {}
};

// A popover: a window of its own with an arrow pointing at the rectangle it was shown from.
// The content view controller's view fills it below (or beside) the arrow.
//
// Closing is immediate: the window leaves the screen and `isShown` turns false at once. The
// delegate hears `popoverDidClose` after that, on the next turn of the main queue when the
// popover animates (the default), or before `close` returns when it does not.
class Popover {
 public:
  static constexpr double kArrowHeight = 13;
  static constexpr double kCornerRadius = 10;
  // How close a popover comes to the edges of its screen.
  static constexpr double kScreenMargin = 4;

  Popover();
  ~Popover();
  Popover(const Popover&) = delete;
  Popover& operator=(const Popover&) = delete;

  PopoverBehavior behavior() const { return behavior_; }
  void setBehavior(PopoverBehavior behavior) { behavior_ = behavior; }
  bool animates() const { return animates_; }
  void setAnimates(bool animates) { animates_ = animates; }
  Size contentSize() const { return contentSize_; }
  // Resizes a shown popover at once, keeping its arrow where it is.
  void setContentSize(Size size);
  // The caller keeps the controller alive for as long as the popover.
  ViewController* contentViewController() const { return controller_; }
  void setContentViewController(ViewController* controller);
  PopoverDelegate* delegate() const { return delegate_; }
  void setDelegate(PopoverDelegate* delegate) { delegate_ = delegate; }

  // Shows the popover against `screenRect` (AppKit screen space) on `edge`; a shown popover
  // moves there.
  void show(const Rect& screenRect, RectEdge edge);
  void show(const Rect& rectInView, View& positioningView, RectEdge edge);
  void close();
  // Closes as the user's Escape would: the same as `close` here.
  void performClose() { close(); }
  bool isShown() const { return shown_; }
  // Where the arrow points, on screen; empty while hidden.
  std::optional<Rect> positioningRect() const { return shown_ ? std::optional<Rect>(anchor_) : std::nullopt; }
  // The popover's window, made on first showing.
  Window* window() const;

  Lifetime& lifetime() { return lifetime_; }

 private:
  class PopoverWindow;
  void place();
  void watchClicks();
  void stopWatchingClicks();

  PopoverBehavior behavior_ = PopoverBehavior::applicationDefined;
  bool animates_ = true;
  Size contentSize_{0, 0};
  ViewController* controller_ = nullptr;
  PopoverDelegate* delegate_ = nullptr;
  std::unique_ptr<PopoverWindow> window_;
  View* body_ = nullptr;
  bool shown_ = false;
  Rect anchor_;
  WeakRef<StatusButton> highlightedButton_;  // the status button shown from, highlighted while shown
  RectEdge preferredEdge_ = RectEdge::minY;  // as asked
  RectEdge edge_ = RectEdge::minY;           // where it shows: the preferred edge or its opposite
  std::optional<EventMonitor::Token> clickMonitor_;
  std::optional<EventMonitor::Token> elsewhereMonitor_;  // clicks that go to other applications
  Lifetime lifetime_;
};

}  // namespace platform
