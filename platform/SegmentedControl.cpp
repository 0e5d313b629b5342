#include "platform/SegmentedControl.h"

#include "platform/Appearance.h"
#include "platform/Event.h"
#include "platform/TextLayout.h"

#include <cmath>

namespace platform {

namespace {
constexpr double kLabelPadding = 8;
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& labels, SegmentTracking tracking,
                                   std::function<void()> action)
    : labels_(labels), widths_(labels.size(), 0), tracking_(tracking), action_(std::move(action)) {}

void SegmentedControl::setSegmentCount(int count) {
  const auto n = static_cast<std::size_t>(std::max(count, 0));
  labels_.resize(n);
  widths_.resize(n, 0);
  if (selected_ >= count) selected_ = -1;
}

std::string SegmentedControl::label(int segment) const {
  if (segment < 0 || segment >= segmentCount()) return {};
  return labels_[static_cast<std::size_t>(segment)];
}

void SegmentedControl::setLabel(const std::string& label, int segment) {
  if (segment < 0 || segment >= segmentCount()) return;
  labels_[static_cast<std::size_t>(segment)] = label;
}

double SegmentedControl::width(int segment) const {
  if (segment < 0 || segment >= segmentCount()) return 0;
  return widths_[static_cast<std::size_t>(segment)];
}

void SegmentedControl::setWidth(double width, int segment) {
  if (segment < 0 || segment >= segmentCount()) return;
  widths_[static_cast<std::size_t>(segment)] = std::isfinite(width) && width > 0 ? width : 0;
}

void SegmentedControl::setSelectedSegment(int segment) { selected_ = segment >= 0 && segment < segmentCount() ? segment : -1; }

Rect SegmentedControl::segmentRect(int segment) const {
  const int n = segmentCount();
  if (segment < 0 || segment >= n) return Rect{};
  // Fixed widths keep their size; the rest share what is left equally.
  double fixed = 0;
  int flexible = 0;
  for (double w : widths_) {
    if (w > 0) fixed += w;
    else ++flexible;
  }
  const double share = flexible > 0 ? std::max(bounds().width() - fixed, 0.0) / flexible : 0;
  double x = 0;
  for (int i = 0; i < segment; ++i) x += widths_[static_cast<std::size_t>(i)] > 0 ? widths_[static_cast<std::size_t>(i)] : share;
  const double w = widths_[static_cast<std::size_t>(segment)] > 0 ? widths_[static_cast<std::size_t>(segment)] : share;
  return Rect::make(x, 0, w, bounds().height());
}

int SegmentedControl::segmentAt(Point inBounds) const {
  for (int i = 0; i < segmentCount(); ++i) {
    if (segmentRect(i).contains(inBounds)) return i;
  }
  return -1;
}

void SegmentedControl::performClick(int segment) {
  if (!enabled_ || segment < 0 || segment >= segmentCount()) return;
  if (tracking_ == SegmentTracking::selectOne) selected_ = segment;
  setNeedsDisplay();
  if (action_) action_();
}

Size SegmentedControl::intrinsicContentSize() const {
  double total = 0;
  for (int i = 0; i < segmentCount(); ++i) {
    const double w = widths_[static_cast<std::size_t>(i)];
    total += w > 0 ? w : TextLayout::width(labels_[static_cast<std::size_t>(i)], font_) + 2 * kLabelPadding;
  }
  return Size{total, std::ceil(TextLayout::lineHeight(font_)) + 6};
}

void SegmentedControl::mouseDown(const Event& event) {
  // Segments span the full height, so only x picks one.
  performClick(segmentAt(convertFromWindow(event.locationInWindow)));
}

std::string SegmentedControl::describe() const {
  std::string out = View::describe();
  for (int i = 0; i < segmentCount(); ++i) {
    out += (i == selected_ ? " [" : " ") + labels_[static_cast<std::size_t>(i)] + (i == selected_ ? "]" : "");
  }
  return out;
}

void SegmentedControl::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  if (whole.isEmpty()) return;
  const double radius = style_ == SegmentStyle::rounded ? whole.height() / 2 : 5;
  canvas.fillRoundedRect(whole.insetBy(0.5, 0.5), radius, Appearance::resolve(NamedColor::control, appearance));
  canvas.strokeRoundedRect(whole.insetBy(0.5, 0.5), radius, Color::black(0.15));
  const double lineHeight = TextLayout::lineHeight(font_);
  const double ascent = TextLayout::ascent(font_);
  for (int i = 0; i < segmentCount(); ++i) {
    // The canvas is top-left; the control's own space is y up unless flipped, but a
    // segment spans the full height either way.
    const Rect cell = segmentRect(i);
    const bool on = i == selected_;
    if (on) {
      canvas.fillRoundedRect(cell.insetBy(1.5, 1.5), std::max(radius - 1.5, 0.0), Appearance::accentColor());
    } else if (i > 0 && selected_ != i - 1) {
      canvas.strokeLine(Point{cell.minX(), 4}, Point{cell.minX(), whole.height() - 4},
                        Appearance::resolve(NamedColor::separator, appearance), 1);
    }
    const std::string& text = labels_[static_cast<std::size_t>(i)];
    const std::string shown = TextLayout::truncateTail(text, font_, std::max(cell.width() - 4, 0.0));
    const double textWidth = TextLayout::width(shown, font_);
    const Color color = on ? Appearance::resolve(NamedColor::alternateSelectedControlText, appearance)
                           : Appearance::resolve(enabled_ ? NamedColor::controlText : NamedColor::tertiaryLabel, appearance);
    canvas.drawText(shown, Point{cell.minX() + (cell.width() - textWidth) / 2, (whole.height() - lineHeight) / 2 + ascent},
                    font_, color);
  }
}

}  // namespace platform
