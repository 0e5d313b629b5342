#include "platform/SecureTextField.h"

#include <unicode/utf8.h>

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

std::string SecureTextField::displayedText() const {
  std::size_t count = 0;
  for (const char c : stringValue()) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  std::string bullets;
  for (std::size_t i = 0; i < count; ++i) bullets += "\u2022";
  return bullets;
}

}  // namespace platform
