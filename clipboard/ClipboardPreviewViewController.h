#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/ViewController.h"

#include <functional>
#include <memory>

struct ClipboardEntry;
namespace platform {
class ImageView;
class ScrollView;
class TextField;
class TextView;
}  // namespace platform

// What the preview popover beside a row shows: the whole text or the list of paths in a
// scrolling text, or the picture (fitted to 320 by 340, never enlarged) over its size caption.
class ClipboardPreviewViewController : public platform::ViewController {
 public:
  std::function<void()> onMouseExited;

  // Fills the preview and answers the content size the popover should take.
  void show(const ClipboardEntry& entry, const platform::ImageRef& image);
  platform::Size preferredContentSize() const { return preferredContentSize_; }

  platform::ScrollView* scroll() const { return scroll_; }
  platform::TextView* textView() const { return textView_; }
  platform::ImageView* imageView() const { return imageView_; }
  platform::TextField* caption() const { return caption_; }

  // The picture drawn into `bound` when it is larger; the same picture otherwise.
  static platform::ImageRef scaledToFit(const platform::ImageRef& image, platform::Size bound);

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  void layout(platform::Size size);

  platform::ScrollView* scroll_ = nullptr;
  platform::TextView* textView_ = nullptr;
  platform::ImageView* imageView_ = nullptr;
  platform::TextField* caption_ = nullptr;
  platform::Size preferredContentSize_{380, 300};
};
