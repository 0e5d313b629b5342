#include "clipboard/ClipboardPanel.h"

#include "clipboard/ClipboardPanelController.h"
#include "platform/Event.h"

#include <charconv>

namespace {

// Exactly Command among the device-independent flags: with Caps Lock, the keypad or fn flag,
// or any other modifier, the panel passes the key on.
bool isCommandOnly(std::uint64_t flags) {
  return (flags & platform::ModifierFlag::deviceIndependent) == platform::ModifierFlag::command;
}

std::optional<int> wholeNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

bool ClipboardPanel::performKeyEquivalent(const platform::Event& event) {
  ClipboardPanelController* controller = controllerRef.get();
  if (event.type != platform::EventType::keyDown || !isCommandOnly(event.modifierFlags) || !controller) {
    return Panel::performKeyEquivalent(event);
  }
  if (event.keyCode == platform::KeyCode::returnKey || event.keyCode == platform::KeyCode::keypadEnter) {
    controller->pasteSelected(true);
    return true;
  }
  if (event.keyCode == platform::KeyCode::deleteKey) {
    controller->deleteSelected();
    return true;
  }
  if (const auto n = wholeNumber(event.charactersIgnoringModifiers); n && *n >= 1 && *n <= 9) {
    controller->useRow(*n - 1);
    return true;
  }
  return Panel::performKeyEquivalent(event);
}

void ClipboardPanel::cancelOperation() {
  if (ClipboardPanelController* controller = controllerRef.get()) controller->close(true);
}
