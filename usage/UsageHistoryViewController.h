#pragma once

#include "platform/ViewController.h"

#include <memory>

class PopoverTooltip;

namespace platform {
class ScrollView;
}

namespace usage {

class UsageHistoryContentView;

// The Usage History window's scrolling body around the content view; owns the window's one
// tooltip and places the content again whenever its size changes.
class UsageHistoryViewController : public platform::ViewController {
 public:
  UsageHistoryViewController();
  ~UsageHistoryViewController() override;

  platform::ScrollView& scroll() const { return *scroll_; }
  UsageHistoryContentView& content() const { return *content_; }
  const std::shared_ptr<PopoverTooltip>& tooltip() const { return tooltip_; }

  // Places the content at the scroll view's width, at least as tall as the visible area.
  void placeContent();
  void viewDidLayout() { placeContent(); }
  void viewWillDisappear();

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  class Scroll;
  std::unique_ptr<Scroll> pendingScroll_;
  platform::ScrollView* scroll_ = nullptr;
  UsageHistoryContentView* content_ = nullptr;
  std::shared_ptr<PopoverTooltip> tooltip_;
};

}  // namespace usage
