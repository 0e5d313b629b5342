#include "platform/ScrollView.h"

#include "platform/Canvas.h"
#include "platform/Event.h"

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
    if (!owner_.showsVerticalScroller()) return;
    const View* document = owner_.documentView();
    const double visible = frame().height();
    const double total = document ? document->frame().height() : 0;
    if (total <= 0 || visible <= 0) return;
    const double knob = std::max(18.0, visible * visible / total);
    const double travel = visible - knob;
    const double max = owner_.maxScrollOffset();
    const double y = max > 0 ? travel * owner_.scrollOffset() / max : 0;
    canvas.fillRoundedRect(Rect::make(frame().width() - 8, y + 2, 5, knob - 4), 2.5,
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

void ScrollView::scrollWheel(const Event& event) { scrollTo(scrollOffset() - event.scrollingDeltaY); }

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
