#pragma once

#include <memory>

#include "platform/ScrollView.h"

// A scroll view around a list that grows with the list up to a height, then scrolls; its
// scroller shows only while the list is taller than the cap.
class BoundedListView : public platform::ScrollView {
 public:
  BoundedListView(std::unique_ptr<platform::View> list, double maxHeight);

  double maxHeight() const { return maxHeight_; }
  platform::Size fittingSize() const override;
  void layout() override;

 protected:
  void didResize(platform::Size oldSize) override;

 private:
  double listHeight() const;

  double maxHeight_;
};
