#include "mail/AttachDropTextView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

namespace mail {

void AttachDropTextView::setString(std::string text) {
  text_ = std::move(text);
  setNeedsDisplay();
}

void AttachDropTextView::insertText(const std::string& text) {
  if (!editable_) return;
  text_ += text;
  setNeedsDisplay();
}

AttachDropTextView::DragOperation AttachDropTextView::draggingEntered(const std::vector<std::string>& fileURLs,
                                                                      const std::string& text) const {
  if (!fileURLs.empty()) return DragOperation::copy;
  return editable_ && !text.empty() ? DragOperation::generic : DragOperation::none;
}

bool AttachDropTextView::performDragOperation(const std::vector<std::string>& fileURLs, const std::string& text) {
  if (!fileURLs.empty()) {
    if (onDropFiles) onDropFiles(fileURLs);
    return true;
  }
  if (!editable_ || text.empty()) return false;
  insertText(text);
  return true;
}

std::string AttachDropTextView::describe() const {
  return View::describe() + " body (" + std::to_string(text_.size()) + " bytes)";
}

void AttachDropTextView::draw(platform::Canvas& canvas) {
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  const auto appearance = effectiveAppearance();
  canvas.fillRect(platform::Rect::make(0, 0, w, h),
                  platform::Appearance::resolve(platform::NamedColor::textBackground, appearance));
  const platform::Font font = platform::TextLayout::systemFont(kFontSize);
  const platform::Color ink = platform::Appearance::resolve(platform::NamedColor::text, appearance);
  double baseline = kInsetHeight + platform::TextLayout::ascent(font);
  for (const std::string& line : platform::TextLayout::wrap(text_, font, w - 2 * kInsetWidth)) {
    if (baseline >= h) break;
    canvas.drawText(line, platform::Point{kInsetWidth, baseline}, font, ink);
    baseline += platform::TextLayout::lineHeight(font);
  }
}

}  // namespace mail
