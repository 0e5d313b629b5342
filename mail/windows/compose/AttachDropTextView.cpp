#include "mail/windows/compose/AttachDropTextView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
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

bool AttachDropTextView::keyDown(const platform::Event& event) {
  namespace Flag = platform::ModifierFlag;
  const std::uint64_t modifiers = event.modifierFlags & Flag::shiftControlOptionCommand;
  if (!editable_ || (modifiers & (Flag::command | Flag::control))) return false;
  if (event.keyCode == platform::KeyCode::tab && (modifiers & Flag::shift)) return false;
  if (event.keyCode == platform::KeyCode::deleteKey) {
    // Back over one whole UTF-8 character.
    while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80) text_.pop_back();
    if (!text_.empty()) text_.pop_back();
    setNeedsDisplay();
    return true;
  }
  if (event.keyCode == platform::KeyCode::returnKey || event.keyCode == platform::KeyCode::keypadEnter) {
    insertText("\n");
    return true;
  }
  const bool typesText = !event.characters.empty() &&
                         (static_cast<unsigned char>(event.characters.front()) >= 0x20 || event.characters == "\t") &&
                         event.characters.front() != 0x7F;
  if (!typesText) return false;
  insertText(event.characters);
  return true;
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
