/*
 * Sets up a scroll view with the history content inside and refits that content after each layout
 * or resize. The scroll view calls back into the controller, which measures the visible area and
 * sizes the content to it. The controller owns the scroll view until loadView hands it over, and
 * afterwards keeps plain pointers.
 */
#include "usage/UsageHistoryViewController.h"

#include "app/PopoverTooltip.h"
#include "platform/ScrollView.h"
#include "usage/UsageHistoryContentView.h"

#include <algorithm>

namespace usage {

// Tells the controller when its size changes, as the view controller's layout pass would.
class UsageHistoryViewController::Scroll : public platform::ScrollView {
 public:
  explicit Scroll(UsageHistoryViewController& owner) : ScrollView(platform::Rect::make(0, 0, 660, 560)), owner_(owner) {}
  void layout() override {
    // The base class goes first, so that placeContent measures the visible area after the scroll
    // view's own layout.
    ScrollView::layout();
    owner_.viewDidLayout();
  }

 protected:
  void didResize(platform::Size oldSize) override {
    ScrollView::didResize(oldSize);
    owner_.viewDidLayout();
  }

 private:
  // A plain reference: the controller must outlive every layout or resize of this view.
  UsageHistoryViewController& owner_;
};

UsageHistoryViewController::UsageHistoryViewController() : pendingScroll_(std::make_unique<Scroll>(*this)) {
  scroll_ = pendingScroll_.get();
  content_ = &scroll_->setDocumentView(std::make_unique<UsageHistoryContentView>());
}

// Defined here because destroying pendingScroll_ needs the complete Scroll type.
UsageHistoryViewController::~UsageHistoryViewController() = default;

std::unique_ptr<platform::View> UsageHistoryViewController::loadView() {
  tooltip_ = std::make_shared<PopoverTooltip>();
  content_->tooltip = tooltip_;
  scroll_->setHasVerticalScroller(true);
  scroll_->setDrawsBackground(true);
  scroll_->setBackgroundColor(platform::NamedColor::windowBackground);
  scroll_->setFrame(platform::Rect::make(0, 0, 660, 560));
  // Gives the view away, so a second call would return null.
  return std::move(pendingScroll_);
}

void UsageHistoryViewController::placeContent() {
  const platform::Size visible = scroll_->contentView().frame().size;
  const double height = content_->place(visible.width);
  // Content 300 high in an area 560 high gets 560; content 900 high keeps 900 and scrolls.
  content_->setFrame(platform::Rect::make(0, 0, visible.width, std::max(height, visible.height)));
}

void UsageHistoryViewController::viewWillDisappear() {
  // There is no tooltip until loadView has run.
  if (tooltip_) tooltip_->hideNow();
}

}  // namespace usage
