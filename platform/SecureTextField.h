#pragma once

#include "platform/TextField.h"

namespace platform {

// A password field: its text is never drawn, described or dumped; each character shows as a
// bullet. It edits as any field does, except that its text cannot be cut or copied out and
// word moves treat it as one word.
class SecureTextField : public TextField {
 public:
  SecureTextField();
  static std::unique_ptr<SecureTextField> make(std::string text = "");

 protected:
  std::string displayedForm(std::string_view text) const override;
  bool allowsCopying() const override { return false; }
  TextEditingLogic::WordBreaks wordBreaks() const override { return TextEditingLogic::WordBreaks::hidden; }
};

}  // namespace platform
