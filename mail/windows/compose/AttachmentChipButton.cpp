#include "mail/windows/compose/AttachmentChipButton.h"

#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mail {

AttachmentChipButton::AttachmentChipButton(std::string title) : platform::Button(std::move(title)) {
  setFrameSize(intrinsicContentSize());
}

platform::Size AttachmentChipButton::intrinsicContentSize() const {
  platform::Size size = platform::Button::intrinsicContentSize();
  size.width = std::min(size.width, kMaxWidth);
  return size;
}

std::string AttachmentChipButton::shownTitle() const {
  // Whatever the bezel, padding and image take beside the title at its natural width.
  const double chrome = platform::Button::intrinsicContentSize().width - std::ceil(platform::TextLayout::width(title(), font()));
  return platform::TextLayout::truncateMiddle(title(), font(), std::max(0.0, frame().width() - chrome));
}

void AttachmentChipButton::draw(platform::Canvas& canvas) {
  // The button draws its own title: it is lent the shortened one for this one drawing.
  std::string whole = title();
  setTitle(shownTitle());
  platform::Button::draw(canvas);
  setTitle(std::move(whole));
}

}  // namespace mail
