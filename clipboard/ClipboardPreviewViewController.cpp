#include "clipboard/ClipboardPreviewViewController.h"

#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardPreviewLayout.h"
#include "clipboard/PreviewTrackingView.h"
#include "platform/Canvas.h"
#include "platform/ImageView.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/TextView.h"

#include <cmath>

namespace {

constexpr double kInset = 8;
constexpr double kTextInset = 6;
constexpr double kCaptionGap = 6;

}  // namespace

std::unique_ptr<platform::View> ClipboardPreviewViewController::loadView() {
  auto root = std::make_unique<PreviewTrackingView>(platform::Rect::make(0, 0, 380, 300));
  const platform::WeakRef<ClipboardPreviewViewController> weak = this;
  root->onMouseExited = [weak] {
    ClipboardPreviewViewController* self = weak.get();
    if (self && self->onMouseExited) self->onMouseExited();
  };
  auto scroll = std::make_unique<platform::ScrollView>(platform::Rect::make(0, 0, 364, 284));
  scroll->setHasVerticalScroller(true);
  scroll->setDrawsBackground(false);
  // The system's text view, showing the text only: it wraps at its width and grows in the
  // scroll view, and takes no selection.
  auto text = std::make_unique<platform::TextView>(platform::Rect::make(0, 0, 364, 284));
  text->setEditable(false);
  text->setSelectable(false);
  text->setRichText(false);
  text->setDrawsBackground(false);
  text->setFont(platform::TextFont{12});
  text->setTextContainerInset(platform::Size{kTextInset, kTextInset});
  text->setBackgroundLayoutEnabled(true);
  text->setAutoresizingMask(platform::Autoresizing::widthSizable);
  textView_ = &scroll->setDocumentView(std::move(text));
  scroll_ = &root->addSubview(std::move(scroll));

  auto image = std::make_unique<platform::ImageView>();
  image->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
  imageView_ = &root->addSubview(std::move(image));
  auto caption = platform::TextField::label("");
  caption->setFont(platform::TextLayout::systemFont(11));
  caption->setTextColor(platform::NamedColor::secondaryLabel);
  caption->setAlignment(platform::TextAlignment::center);
  caption_ = &root->addSubview(std::move(caption));
  return root;
}

void ClipboardPreviewViewController::layout(platform::Size size) {
  view().setFrameSize(size);
  scroll_->setFrame(platform::Rect::make(kInset, kInset, size.width - 2 * kInset, size.height - 2 * kInset));
  const platform::Size room{scroll_->contentView().frame().width(), scroll_->contentView().frame().height()};
  textView_->setFrame(platform::Rect::make(0, 0, room.width, std::max(room.height, std::ceil(textView_->usedHeight()))));
  const double captionHeight = caption_->fittingSize().height;
  caption_->setFrame(platform::Rect::make(kInset, kInset, size.width - 2 * kInset, captionHeight));
  const double imageBottom = kInset + captionHeight + kCaptionGap;
  imageView_->setFrame(platform::Rect::make(kInset, imageBottom, size.width - 2 * kInset,
                                            std::max(0.0, size.height - kInset - imageBottom)));
}

void ClipboardPreviewViewController::show(const ClipboardEntry& entry, const platform::ImageRef& image) {
  loadViewIfNeeded();
  const bool picture = entry.kind == ClipboardKind::image;
  scroll_->setHidden(picture);
  imageView_->setHidden(!picture);
  caption_->setHidden(!picture);
  std::optional<platform::Size> shown;
  if (picture) {
    const platform::ImageRef fitted = image ? scaledToFit(image, ClipboardPreviewLayout::kPictureBound) : nullptr;
    imageView_->setImage(fitted ? std::optional<platform::Icon>(platform::Icon{fitted, false, ""}) : std::nullopt);
    if (fitted) shown = fitted->size();
    caption_->setStringValue(entry.imagePixelSize.value_or("Image"));
  } else if (entry.kind == ClipboardKind::files) {
    std::string joined;
    for (const auto& path : entry.paths) joined += (joined.empty() ? "" : "\n") + path;
    textView_->setString(joined);
  } else {
    textView_->setString(entry.text);
  }
  preferredContentSize_ = ClipboardPreviewLayout::previewSize(entry, shown);
  layout(preferredContentSize_);
}

platform::ImageRef ClipboardPreviewViewController::scaledToFit(const platform::ImageRef& image, platform::Size bound) {
  if (!image) return image;
  const platform::Size size = image->size();
  const platform::Size fitted = ClipboardPreviewLayout::scaledToFit(size, bound);
  if (fitted == size || fitted.width < 1 || fitted.height < 1) return image;
  const double scale = image->scale();
  platform::Canvas canvas(static_cast<int>(std::lround(fitted.width * scale)), static_cast<int>(std::lround(fitted.height * scale)),
                          scale);
  canvas.drawImage(*image, platform::Rect::make(0, 0, fitted.width, fitted.height));
  return canvas.finish();
}
