#include "platform/SearchField.h"

#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/SymbolCatalogue.h"

#include <optional>
#include <utility>

namespace platform {

namespace {

constexpr double kSymbolSize = 12;

}  // namespace

SearchField::SearchField() {
  setEditable(true);
  setBordered(true);
  setDrawsBackground(true);
  setPlaceholderString("Search");
  setFrameSize(Size{160, intrinsicContentSize().height});
  TextField::setOnTextChange([this] { textDidChange(); });
  TextField::setAction([this] {
    // Return sends at once; nothing more is owed for the typing before it.
    cancelPendingAction();
    if (action_) action_();
  });
}

SearchField::~SearchField() { cancelPendingAction(); }

void SearchField::setStringValue(std::string text) {
  cancelPendingAction();
  lastText_ = text;
  TextField::setStringValue(std::move(text));
}

bool SearchField::hasPendingAction() const { return pendingAction_ && !pendingAction_->isCancelled(); }

void SearchField::cancelPendingAction() {
  if (pendingAction_) pendingAction_->cancel();
  pendingAction_.reset();
}

void SearchField::sendAction() {
  cancelPendingAction();
  if (action_) action_();
}

void SearchField::textDidChange() {
  if (onTextChange_) onTextChange_();
  if (stringValue() == lastText_) return;
  lastText_ = stringValue();
  if (lastText_.empty()) return sendAction();
  cancelPendingAction();
  // The field lives as long as its view tree; its destructor cancels this.
  pendingAction_ = MainQueue::asyncAfter(kTypingPause, [this] {
    pendingAction_.reset();
    if (action_) action_();
  });
}

bool SearchField::keyDown(const Event& event) {
  const std::uint64_t held = event.modifierFlags & ModifierFlag::shiftControlOptionCommand;
  const bool plain = held == 0;
  std::optional<SearchFieldCommand> command;
  // Only a plain Escape cancels. With Option alone it asks for completion, which a search
  // field has none to offer: the key ends here rather than reaching the window as a cancel.
  if (event.keyCode == KeyCode::escape && held == ModifierFlag::option) {
    return isEditable() && isEnabled();
  }
  if (plain && event.keyCode == KeyCode::escape) command = SearchFieldCommand::cancelOperation;
  // Control-N and Control-P are the text system's down and up, as the arrows are.
  const bool controlAlone = held == ModifierFlag::control;
  if ((plain && event.keyCode == KeyCode::downArrow) || (controlAlone && event.charactersIgnoringModifiers == "n")) {
    command = SearchFieldCommand::moveDown;
  }
  if ((plain && event.keyCode == KeyCode::upArrow) || (controlAlone && event.charactersIgnoringModifiers == "p")) {
    command = SearchFieldCommand::moveUp;
  }
  if (plain && (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter)) {
    command = SearchFieldCommand::insertNewline;
  }
  if (command && commandHandler_ && commandHandler_(*command)) return true;
  return TextField::keyDown(event);
}

Rect SearchField::clearButtonRect() const {
  return Rect::make(frame().width() - kIconWidth, 0, kIconWidth, frame().height());
}

bool SearchField::inClearButton(const Event& event) const {
  return showsClearButton() && isEnabled() && clearButtonRect().contains(convertFromWindow(event.locationInWindow));
}

void SearchField::mouseDown(const Event& event) {
  // The window has already made the field the first responder, so the focus stays here.
  clearPressed_ = inClearButton(event);
  if (!clearPressed_) TextField::mouseDown(event);
}

void SearchField::mouseUp(const Event& event) {
  const bool clears = std::exchange(clearPressed_, false) && inClearButton(event);
  if (!clears) return TextField::mouseUp(event);
  // A click on the clear button is the user's edit: the change is heard and the search sent.
  TextField::setStringValue("");
  lastText_.clear();
  if (onTextChange_) onTextChange_();
  sendAction();
}

void SearchField::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  TextField::draw(canvas);
  const Color tint = Appearance::resolve(NamedColor::secondaryLabel, effectiveAppearance());
  if (auto icon = SymbolCatalogue::symbol("magnifyingglass", kSymbolSize, FontWeight::regular, canvas.scale())) {
    const Size size = icon->size();
    canvas.drawImageTinted(*icon->image, Rect::make(4, (frame().height() - size.height) / 2, size.width, size.height), tint);
  }
  if (!showsClearButton()) return;
  if (auto icon = SymbolCatalogue::symbol("xmark.circle.fill", kSymbolSize, FontWeight::regular, canvas.scale())) {
    const Size size = icon->size();
    const Rect zone = clearButtonRect();
    canvas.drawImageTinted(*icon->image,
                           Rect::make(zone.minX() + (zone.width() - size.width) / 2, (frame().height() - size.height) / 2,
                                      size.width, size.height),
                           tint);
  }
}

}  // namespace platform
