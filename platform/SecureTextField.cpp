#include "platform/SecureTextField.h"

namespace platform {

SecureTextField::SecureTextField() {
  setEditable(true);
  setBordered(true);
  setDrawsBackground(true);
  setFrameSize(Size{96, intrinsicContentSize().height});
}

std::unique_ptr<SecureTextField> SecureTextField::make(std::string text) {
  auto field = std::make_unique<SecureTextField>();
  field->setStringValue(std::move(text));
  return field;
}

// One bullet per character as the user counts them, so each Delete takes one bullet away.
std::string SecureTextField::displayedForm(std::string_view text) const {
  const std::size_t count = TextEditingLogic::characterBoundaries(text).size() - 1;
  std::string bullets;
  bullets.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) bullets += "\u2022";
  return bullets;
}

}  // namespace platform
