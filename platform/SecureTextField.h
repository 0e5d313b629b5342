#pragma once

#include "platform/TextField.h"

namespace platform {

// A password field: its text is never drawn, described or dumped; each character shows as a
// bullet.
class SecureTextField : public TextField {
 public:
  SecureTextField();
  static std::unique_ptr<SecureTextField> make(std::string text = "");

 protected:
  std::string displayedText() const override;
};

}  // namespace platform
