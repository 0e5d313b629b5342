#include "platform/Popover.h"

#include "platform/Canvas.h"
#include "platform/MainQueue.h"
#include "platform/PopoverPlacementMath.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/View.h"
#include "platform/ViewController.h"
#include "platform/Window.h"

#include <algorithm>

namespace platform {
namespace {

Color popoverTint(bool dark) { return dark ? Color::rgb(44, 44, 46, 0.97) : Color::rgb(242, 242, 242, 0.97); }

// The part of the popover that holds the content, rounded.
class BodyView : public View {
 protected:
  double maskCornerRadius() const override { return Popover::kCornerRadius; }
  void draw(Canvas& canvas) override {
    canvas.fillRect(Rect::make(0, 0, frame().width(), frame().height()),
                    popoverTint(Appearance::isDark(effectiveAppearance())));
  }
};

// The whole window: the body, and the arrow beside it.
class FrameView : public View {
 public:
  RectEdge edge = RectEdge::minY;
  double arrowAt = 0;  // along the edge the arrow sits on, from the left (or the top)
};

// The arrow, over the body: it is drawn in what the body shows where it joins it (the popover's
// material and whatever the content lays over it there), so the two read as one shape. Its base
// reaches a point into the body, so no seam shows between them.
class ArrowView : public View {
 public:
  View* hitTest(Point) override { return nullptr; }

 protected:
  void draw(Canvas& canvas) override {
    auto fromTop = canvas.save();
    canvas.runDown(frame().height());
    const auto* frameView = dynamic_cast<const FrameView*>(superview());
    if (!frameView) return;
    const double a = Popover::kArrowHeight;
    const double w = frame().width();
    const double h = frame().height();
    const double at = frameView->arrowAt;
    // Two points inside the body, past the arrow's overlap, on the arrow's middle line.
    constexpr double kInside = 2.5;
    switch (frameView->edge) {
      case RectEdge::minY:  // arrow on top, pointing up
        canvas.fillTriangle(Point{at - a, a + 1}, Point{at, 0}, Point{at + a, a + 1},
                            bodyColor(canvas, Point{at, a + kInside}));
        break;
      case RectEdge::maxY:
        canvas.fillTriangle(Point{at - a, h - a - 1}, Point{at, h}, Point{at + a, h - a - 1},
                            bodyColor(canvas, Point{at, h - a - kInside}));
        break;
      case RectEdge::minX:
        canvas.fillTriangle(Point{w - a - 1, at - a}, Point{w, at}, Point{w - a - 1, at + a},
                            bodyColor(canvas, Point{w - a - kInside, at}));
        break;
      case RectEdge::maxX:
        canvas.fillTriangle(Point{a + 1, at - a}, Point{0, at}, Point{a + 1, at + a},
                            bodyColor(canvas, Point{a + kInside, at}));
        break;
    }
  }

 private:
  // What the body drew at `inside`; the popover's own tint where it drew nothing.
  Color bodyColor(const Canvas& canvas, Point inside) const {
    const Color drawn = canvas.colorAt(inside);
    return drawn.alpha > 0 ? drawn : popoverTint(Appearance::isDark(effectiveAppearance()));
  }
};

std::optional<Screen> screenFor(const Rect& anchor) {
  const auto screens = Screens::all();
  const Point mid{anchor.midX(), anchor.midY()};
  for (const Screen& screen : screens) {
    const Rect f = screen.frame;
    if (mid.x >= f.minX() && mid.x <= f.maxX() && mid.y >= f.minY() && mid.y <= f.maxY()) return screen;
  }
  for (const Screen& screen : screens) {
    if (screen.frame.intersects(anchor)) return screen;
  }
  if (!screens.empty()) return screens.front();
  return std::nullopt;
}

}  // namespace

class Popover::PopoverWindow : public Panel {
 public:
  explicit PopoverWindow(Popover& owner)
      : Panel(Rect::make(0, 0, 10, 10), WindowStyle::borderless | WindowStyle::nonactivatingPanel), owner_(owner) {
    // A popover closes by its behaviour, never because the program stopped being active: popovers
    // of status items are shown while another application is in front.
    setHidesOnDeactivate(false);
  }
  bool canBecomeKey() const override { return true; }
  void cancelOperation() override {
    if (owner_.behavior() != PopoverBehavior::applicationDefined) owner_.performClose();
  }

 private:
  Popover& owner_;
};

Popover::Popover() = default;

Popover::~Popover() {
  stopWatchingClicks();
  if (StatusButton* button = highlightedButton_.get()) button->highlight(false);
}

Window* Popover::window() const { return window_.get(); }

void Popover::setContentViewController(ViewController* controller) { controller_ = controller; }

void Popover::setContentSize(Size size) {
  contentSize_ = Size{std::max(0.0, size.width), std::max(0.0, size.height)};
  if (shown_) place();
}

void Popover::show(const Rect& rectInView, View& positioningView, RectEdge edge) {
  show(positioningView.convertToScreen(rectInView), edge);
  // The system highlights the status button a popover is shown from until it closes.
  auto* button = dynamic_cast<StatusButton*>(&positioningView);
  if (StatusButton* previous = highlightedButton_.get(); previous && previous != button) previous->highlight(false);
  highlightedButton_ = button;
  if (button) button->highlight(true);
}

void Popover::show(const Rect& screenRect, RectEdge edge) {
  if (!window_) {
    window_ = std::make_unique<PopoverWindow>(*this);
    window_->setLevel(WindowLevel::popUpMenu);
    window_->setOpaque(false);
    window_->setBackgroundColor(Color::clear());
    window_->setHasShadow(true);
    auto frameView = std::make_unique<FrameView>();
    auto body = std::make_unique<BodyView>();
    body_ = &frameView->addSubview(std::move(body));
    auto arrow = std::make_unique<ArrowView>();
    arrow->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
    frameView->addSubview(std::move(arrow));
    window_->setContentView(std::move(frameView));
  }
  if (controller_) {
    if (auto hosted = controller_->takeViewForHosting()) body_->addSubview(std::move(hosted));
    if (contentSize_.width <= 0 || contentSize_.height <= 0) contentSize_ = controller_->view().fittingSize();
  }
  anchor_ = screenRect;
  preferredEdge_ = edge;
  if (delegate_ && !shown_) delegate_->popoverWillShow(*this);
  place();
  window_->orderFront();
  if (SharedApplication::isActive()) window_->makeKey();
  if (!shown_ && behavior_ != PopoverBehavior::applicationDefined) watchClicks();
  shown_ = true;
}

void Popover::place() {
  if (!window_) return;
  const double a = kArrowHeight;
  const double w = contentSize_.width;
  const double h = contentSize_.height;
  const bool vertical = preferredEdge_ == RectEdge::minY || preferredEdge_ == RectEdge::maxY;
  const Size size = vertical ? Size{w, h + a} : Size{w + a, h};
  // The system keeps a popover inside its screen's visible frame: off the menu bar and the Dock.
  const auto screen = screenFor(anchor_);
  const Rect visible = screen ? screen->visibleFrame : Rect{Point{anchor_.midX() - size.width / 2, anchor_.minY() - size.height}, size};
  const auto placement = PopoverPlacementMath::place(anchor_, size, preferredEdge_, visible, kScreenMargin);
  edge_ = placement.edge;
  const Point origin = placement.frame.origin;
  window_->setFrame(Rect{origin, size});
  auto* frameView = static_cast<FrameView*>(window_->contentView());
  frameView->edge = edge_;
  for (const auto& child : frameView->subviews()) {
    if (dynamic_cast<ArrowView*>(child.get())) child->setFrame(Rect::make(0, 0, size.width, size.height));
  }
  const double low = kCornerRadius + a;
  if (vertical) {
    frameView->arrowAt = std::clamp(anchor_.midX() - origin.x, low, std::max(low, size.width - low));
  } else {
    // From the top of the window, which is flipped against the screen's y.
    frameView->arrowAt = std::clamp(origin.y + size.height - anchor_.midY(), low, std::max(low, size.height - low));
  }
  switch (edge_) {
    case RectEdge::minY: body_->setFrame(Rect::make(0, 0, w, h)); break;
    case RectEdge::maxY: body_->setFrame(Rect::make(0, a, w, h)); break;
    case RectEdge::minX: body_->setFrame(Rect::make(0, 0, w, h)); break;
    case RectEdge::maxX: body_->setFrame(Rect::make(a, 0, w, h)); break;
  }
  if (controller_ && controller_->isViewLoaded()) controller_->view().setFrame(Rect::make(0, 0, w, h));
}

void Popover::close() {
  if (!shown_) return;
  shown_ = false;
  if (delegate_) delegate_->popoverWillClose(*this);
  stopWatchingClicks();
  if (window_) window_->orderOut();
  if (StatusButton* button = highlightedButton_.get()) button->highlight(false);
  highlightedButton_ = nullptr;
  if (!animates_) {
    if (delegate_) delegate_->popoverDidClose(*this);
    return;
  }
  const WeakRef<Popover> weak = this;
  MainQueue::async([weak] {
    Popover* popover = weak.get();
    if (popover && popover->delegate_) popover->delegate_->popoverDidClose(*popover);
  });
}

void Popover::watchClicks() {
  stopWatchingClicks();
  const WeakRef<Popover> weak = this;
  const EventMask mask = eventMask(EventType::leftMouseDown) | eventMask(EventType::rightMouseDown);
  clickMonitor_ = EventMonitor::addLocal(mask, [weak](const Event& event) -> std::optional<Event> {
    Popover* popover = weak.get();
    if (!popover || !popover->shown_ || !popover->window_) return event;
    const auto number = static_cast<std::uint32_t>(event.windowNumber);
    bool inside = number == popover->window_->windowNumber();
    for (const Window* child : popover->window_->childWindows()) inside = inside || number == child->windowNumber();
    if (!inside) popover->close();
    return event;
  });
  if (behavior_ != PopoverBehavior::transient) return;
  elsewhereMonitor_ = EventMonitor::addGlobal(mask, [weak](const Event&) {
    if (Popover* popover = weak.get(); popover && popover->shown_) popover->close();
  });
}

void Popover::stopWatchingClicks() {
  if (clickMonitor_) EventMonitor::remove(*clickMonitor_);
  clickMonitor_.reset();
  if (elsewhereMonitor_) EventMonitor::remove(*elsewhereMonitor_);
  elsewhereMonitor_.reset();
}

}  // namespace platform
