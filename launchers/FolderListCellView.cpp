/*
 * Shows a picture and a name side by side, both centred on the row's height and placed again at
 * each resize.
 */
#include "launchers/FolderListCellView.h"

#include "platform/ImageView.h"
#include "platform/TextField.h"

#include <algorithm>

FolderListCellView::FolderListCellView() {
  icon_ = &addSubview(std::make_unique<platform::ImageView>());
  auto label = platform::TextField::label("");
  label->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  label_ = &addSubview(std::move(label));
}

void FolderListCellView::layout() {
  const double height = frame().height();
  icon_->setFrame(platform::Rect::make(6, (height - 20) / 2, 20, 20));
  const double labelX = 6 + 20 + 8;
  const double labelHeight = label_->intrinsicContentSize().height;
  // The label starts at 34, so a row 200 wide leaves it 160; below 40 it gets 0, not a negative
  // width.
  label_->setFrame(platform::Rect::make(labelX, (height - labelHeight) / 2, std::max(0.0, frame().width() - 6 - labelX), labelHeight));
}
