#include "settings/BoundedListView.h"

#include <algorithm>

BoundedListView::BoundedListView(std::unique_ptr<platform::View> list, double maxHeight) : maxHeight_(maxHeight) {
  setDrawsBackground(false);
  setDocumentView(std::move(list));
  layout();
}

double BoundedListView::listHeight() const {
  const platform::View* list = documentView();
  return list ? list->fittingSize().height : 0;
}

platform::Size BoundedListView::fittingSize() const {
  platform::Size size = platform::ScrollView::fittingSize();
  size.height = std::min(listHeight(), maxHeight_);
  return size;
}

void BoundedListView::layout() {
  const double height = listHeight();
  setHasVerticalScroller(height > maxHeight_);
  if (platform::View* list = documentView()) {
    list->setFrame(platform::Rect::make(0, 0, frame().size.width, height));
    list->layout();
  }
}

void BoundedListView::didResize(platform::Size oldSize) {
  platform::ScrollView::didResize(oldSize);
  layout();
}
