#include "platform/StackView.h"

#include "platform/StackCompressionMath.h"
#include "platform/TextField.h"

#include <algorithm>

namespace platform {
namespace {

// A flexible view (low hugging) without a size of its own along the stack: a spacer. It counts
// as empty, however far an earlier layout stretched it, and an empty spacer takes no spacing
// after it either, so a spacer in front of buttons leaves exactly the buttons' width.
bool isSpacer(const View& view, Orientation axis) {
  const bool horizontal = axis == Orientation::horizontal;
  const Size intrinsic = view.intrinsicContentSize();
  const bool sized = horizontal ? (view.fixedWidth() || intrinsic.width != kNoIntrinsicMetric)
                                : (view.fixedHeight() || intrinsic.height != kNoIntrinsicMetric);
  return view.huggingPriority(axis) < 250 && !sized;
}

Size naturalSize(const View& view, Orientation axis) {
  Size size = view.fittingSize();
  if (isSpacer(view, axis)) (axis == Orientation::horizontal ? size.width : size.height) = 0;
  return size;
}

// A text that draws an ellipsis when it is narrower than its words.
bool truncates(const View& view) {
  const auto* text = dynamic_cast<const TextField*>(&view);
  return text && (text->lineBreakMode() == LineBreakMode::truncatingTail ||
                  text->lineBreakMode() == LineBreakMode::truncatingMiddle);
}

}  // namespace

float StackView::compressionResistance(const View& view) const {
  const auto found = resistance_.find(&view);
  return found == resistance_.end() ? kDefaultCompressionResistance : found->second;
}

View& StackView::addArrangedSubview(std::unique_ptr<View> view) {
  View& added = addSubview(std::move(view));
  arranged_.push_back(&added);
  return added;
}

std::unique_ptr<View> StackView::removeArrangedSubview(View& view) { return view.removeFromSuperview(); }

// An arranged view that leaves by removeFromSuperview leaves the arrangement too, so the
// stack never lays out a view it no longer owns.
void StackView::willRemoveSubview(View& view) {
  std::erase(arranged_, &view);
  customSpacing_.erase(&view);
  resistance_.erase(&view);
}

double StackView::spacingAfter(const View& view) const {
  const auto custom = customSpacing_.find(&view);
  return custom == customSpacing_.end() ? spacing_ : custom->second;
}

std::vector<View*> StackView::shownViews() const {
  std::vector<View*> shown;
  for (View* view : arranged_) {
    if (!view->isHidden()) shown.push_back(view);
  }
  return shown;
}

Size StackView::naturalContentSize() const {
  const bool horizontal = orientation_ == Orientation::horizontal;
  double along = 0;
  double across = 0;
  const auto shown = shownViews();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Size size = naturalSize(*shown[i], orientation_);
    along += horizontal ? size.width : size.height;
    across = std::max(across, horizontal ? size.height : size.width);
    if (i + 1 < shown.size() && !isSpacer(*shown[i], orientation_)) along += spacingAfter(*shown[i]);
  }
  Size size = horizontal ? Size{along, across} : Size{across, along};
  size.width += insets_.left + insets_.right;
  size.height += insets_.top + insets_.bottom;
  return size;
}

Size StackView::fittingSize() const {
  Size size = naturalContentSize();
  if (fixedWidth()) size.width = *fixedWidth();
  if (fixedHeight()) size.height = *fixedHeight();
  return size;
}

void StackView::didResize(Size oldSize) {
  View::didResize(oldSize);
  layout();
}

void StackView::layout() {
  const bool horizontal = orientation_ == Orientation::horizontal;
  const auto shown = shownViews();
  if (shown.empty()) return;
  const Size natural = naturalContentSize();
  const double spare = horizontal ? frame().width() - natural.width : frame().height() - natural.height;
  // Spare room goes to the view that holds on to its size least.
  View* stretch = nullptr;
  const Orientation axis = orientation_;
  for (View* view : shown) {
    if (view->huggingPriority(axis) < 250 && (!stretch || view->huggingPriority(axis) < stretch->huggingPriority(axis))) {
      stretch = view;
    }
  }
  // Too little room: the views give some of their length back.
  std::vector<StackCompressionMath::Squeezable> squeezable;
  for (View* view : shown) {
    const Size size = naturalSize(*view, orientation_);
    squeezable.push_back({horizontal ? size.width : size.height, compressionResistance(*view),
                          horizontal && truncates(*view)});
  }
  const std::vector<double> lengths = StackCompressionMath::compressedLengths(squeezable, -spare);
  const double crossRoom = horizontal ? frame().height() - insets_.top - insets_.bottom
                                      : frame().width() - insets_.left - insets_.right;
  double cursor = horizontal ? insets_.left : insets_.top;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    View* view = shown[i];
    Size size = naturalSize(*view, orientation_);
    double& length = horizontal ? size.width : size.height;
    double& thickness = horizontal ? size.height : size.width;
    length = lengths[i];
    const bool last = i + 1 == shown.size();
    double gap = last ? 0 : spacingAfter(*view);
    if (isSpacer(*view, orientation_)) {
      // The spacer and the gap after it share the spare room, the gap first.
      const double room = view == stretch ? std::max(spare, 0.0) : 0;
      gap = std::min(gap, room);
      length = room - gap;
    } else if (view == stretch && spare > 0) {
      length += spare;
    }
    if (alignment_ == StackAlignment::fill) thickness = crossRoom;
    double offset = 0;
    if (alignment_ == StackAlignment::center) offset = (crossRoom - thickness) / 2;
    if (alignment_ == StackAlignment::trailing) offset = crossRoom - thickness;
    const Rect place = horizontal ? Rect::make(cursor, insets_.top + offset, size.width, size.height)
                                  : Rect::make(insets_.left + offset, cursor, size.width, size.height);
    view->setFrame(place);
    cursor += length + gap;
  }
}

}  // namespace platform
