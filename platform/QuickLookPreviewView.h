#pragma once

#include "platform/View.h"

#include <string>

namespace platform {

// A preview of one file. Here it records the file it shows and draws its name under a
// document shape; `refreshCount` tells how often it was asked to refresh.
class QuickLookPreviewView : public View {
 public:
  explicit QuickLookPreviewView(const Rect& frame) : View(frame) {}

  const std::string& previewItem() const { return item_; }
  void setPreviewItem(std::string path);
  void refreshPreviewItem();
  int refreshCount() const { return refreshes_; }

  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;

 private:
  std::string item_;
  int refreshes_ = 0;
};

}  // namespace platform
