#include "platform/ScrollView.h"

#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/EventMonitor.h"
#include "platform/ScrollerMath.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

// The scroller draws after the document, over it; it is a child at the front.
namespace {

class ScrollerOverlay : public View {
 public:
  explicit ScrollerOverlay(ScrollView& owner) : owner_(owner) {
    setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  }
  View* hitTest(Point) override { return nullptr; }

 protected:
  void draw(Canvas& canvas) override {
    auto fromTop = canvas.save();
    canvas.runDown(frame().height());
    if (!owner_.showsVerticalScroller()) return;
    const View* document = owner_.documentView();
    const double visible = frame().height();
    const double total = document ? document->frame().height() : 0;
    if (total <= 0 || visible <= 0) return;
    const ScrollerMath::Knob knob = ScrollerMath::knob(visible, total, owner_.scrollOffset());
    canvas.fillRoundedRect(Rect::make(frame().width() - 8, knob.top + 2, 5, knob.length - 4), 2.5,
                           Appearance::isDark(effectiveAppearance()) ? Color::white(0.4) : Color::black(0.35));
  }

 private:
  ScrollView& owner_;
};

}  // namespace

ScrollView::ScrollView() : ScrollView(Rect{}) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  auto clip = std::make_unique<ClipView>();
  clip->setFrame(Rect::make(0, 0, frame.width(), frame.height()));
  clip->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  clip_ = &addSubview(std::move(clip));
  auto overlay = std::make_unique<ScrollerOverlay>(*this);
  overlay->setFrame(Rect::make(0, 0, frame.width(), frame.height()));
  addSubview(std::move(overlay));
}

View& ScrollView::setDocumentView(std::unique_ptr<View> view) {
  if (document_) document_->removeFromSuperview();
  document_ = &clip_->addSubview(std::move(view));
  Rect frame = document_->frame();
  frame.origin = Point{0, 0};
  if (document_->autoresizingMask() & Autoresizing::widthSizable) frame.size.width = clip_->frame().width();
  document_->setFrame(frame);
  scrollTo(0);
  return *document_;
}

double ScrollView::scrollOffset() const { return clip_->bounds().minY(); }

double ScrollView::maxScrollOffset() const {
  if (!document_) return 0;
  return std::max(0.0, document_->frame().height() - clip_->frame().height());
}

void ScrollView::scrollTo(double offset) {
  const double clamped = std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, maxScrollOffset());
  clip_->setBoundsOrigin(Point{0, clamped});
  if (!document_) return;
  document_->updateTrackingAreas();
  if (auto* tiled = dynamic_cast<Document*>(document_)) tiled->documentVisibleRectDidChange();
}

Rect ScrollView::documentVisibleRect() const {
  return Rect::make(0, scrollOffset(), clip_->frame().width(), clip_->frame().height());
}

void ScrollView::scrollRectToVisible(const Rect& inDocument) {
  const Rect visible = documentVisibleRect();
  if (inDocument.minY() < visible.minY()) {
    scrollTo(inDocument.minY());
  } else if (inDocument.maxY() > visible.maxY()) {
    scrollTo(inDocument.maxY() - visible.height());
  }
}

bool ScrollView::showsVerticalScroller() const {
  return hasVerticalScroller_ && document_ && document_->frame().height() > clip_->frame().height() + 0.5;
}

void ScrollView::didResize(Size oldSize) {
  View::didResize(oldSize);
  scrollTo(scrollOffset());
}

void ScrollView::scrollWheel(const Event& event) {
  // A view whose document fits leaves the wheel to the scroll view around it.
  if (maxScrollOffset() <= 0) {
    View::scrollWheel(event);
    return;
  }
  scrollTo(scrollOffset() - event.scrollingDeltaY);
}

void ScrollView::revealInEnclosingScrollViews(View& view) {
  for (View* above = view.superview(); above; above = above->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(above);
    View* document = scroll ? scroll->documentView() : nullptr;
    if (!document || !view.isDescendantOf(*document)) continue;
    const Rect inWindow = view.convertToWindow(view.bounds());
    const Point a = document->convertFromWindow(Point{inWindow.minX(), inWindow.minY()});
    const Point b = document->convertFromWindow(Point{inWindow.maxX(), inWindow.maxY()});
    const Rect bounds = document->bounds();
    // From the document's top, whichever way its space runs.
    const auto belowTop = [&](double y) { return document->isFlipped() ? y - bounds.minY() : bounds.maxY() - y; };
    const double top = std::min(belowTop(a.y), belowTop(b.y));
    const double bottom = std::max(belowTop(a.y), belowTop(b.y));
    scroll->scrollRectToVisible(Rect::make(std::min(a.x, b.x), top, std::abs(b.x - a.x), bottom - top));
  }
}

View* ScrollView::hitTest(Point pointInSuperview) {
  View* hit = View::hitTest(pointInSuperview);
  if (!hit || !showsVerticalScroller()) return hit;
  // The scroller's strip along the right edge is the scroll view's own.
  const double x = pointInSuperview.x - frame().minX();
  return x >= frame().width() - ScrollerMath::kTrackWidth ? this : hit;
}

double ScrollView::fromTop(Point inWindow) const {
  const Point local = convertFromWindow(inWindow);
  return isFlipped() ? local.y - bounds().minY() : bounds().maxY() - local.y;
}

void ScrollView::mouseDown(const Event& event) {
  if (!showsVerticalScroller()) return;
  const double visible = clip_->frame().height();
  const double total = document_->frame().height();
  const ScrollerMath::Knob knob = ScrollerMath::knob(visible, total, scrollOffset());
  const double y = fromTop(event.locationInWindow);
  if (y < knob.top) {
    scrollTo(scrollOffset() - ScrollerMath::page(visible));
  } else if (y > knob.top + knob.length) {
    scrollTo(scrollOffset() + ScrollerMath::page(visible));
  } else {
    // The knob follows the drags until the button comes up, wherever the pointer goes.
    knobGrab_ = y - knob.top;
    const WeakRef<View> weak = this;
    EventMonitor::setTracker([weak](const Event& screenEvent) {
      auto* scroll = static_cast<ScrollView*>(weak.get());
      if (!scroll) {
        EventMonitor::setTracker(nullptr);
        return false;
      }
      if (screenEvent.type == EventType::leftMouseDragged) {
        scroll->followKnobDrag(screenEvent);
        return true;
      }
      if (screenEvent.type == EventType::leftMouseUp) scroll->endKnobDrag();
      return false;
    });
  }
}

void ScrollView::followKnobDrag(const Event& screenEvent) {
  Window* shown = window();
  if (!knobGrab_ || !shown || !document_) return;
  const double y = fromTop(shown->convertPointFromScreen(screenEvent.locationInWindow));
  scrollTo(ScrollerMath::offsetForKnobTop(clip_->frame().height(), document_->frame().height(), y - *knobGrab_));
}

void ScrollView::endKnobDrag() {
  if (!knobGrab_) return;
  knobGrab_.reset();
  EventMonitor::setTracker(nullptr);
}

void ScrollView::mouseUp(const Event&) { endKnobDrag(); }

bool ScrollView::keyDown(const Event& event) {
  if (maxScrollOffset() > 0) {
    const double page = ScrollerMath::page(clip_->frame().height());
    switch (event.keyCode) {
      case KeyCode::pageUp: scrollTo(scrollOffset() - page); return true;
      case KeyCode::pageDown: scrollTo(scrollOffset() + page); return true;
      case KeyCode::home: scrollTo(0); return true;
      case KeyCode::end: scrollTo(maxScrollOffset()); return true;
      default: break;
    }
  }
  return View::keyDown(event);
}

void ScrollView::draw(Canvas& canvas) {
  if (drawsBackground_) {
    canvas.fillRect(Rect::make(0, 0, frame().width(), frame().height()), backgroundColor_.resolve(effectiveAppearance()));
  }
}

std::string ScrollView::describe() const {
  std::ostringstream out;
  out << View::describe() << " offset=" << scrollOffset();
  if (showsVerticalScroller()) out << " scroller";
  return out.str();
}

}  // namespace platform
