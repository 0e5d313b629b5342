#pragma once

#include "platform/View.h"

namespace platform {
class ImageView;
class TextField;
}  // namespace platform

// A row of the Apps settings pane's folder list: the folder's picture and its name.
class FolderListCellView : public platform::View {
 public:
  FolderListCellView();

  platform::ImageView& iconView() const { return *icon_; }
  platform::TextField& label() const { return *label_; }

  bool isFlipped() const override { return true; }
  void layout() override;

 protected:
  void didResize(platform::Size) override { layout(); }

 private:
  platform::ImageView* icon_ = nullptr;
  platform::TextField* label_ = nullptr;
};
