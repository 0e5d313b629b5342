#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A system pasteboard. Only reading text is offered so far.
class Pasteboard {
 public:
  // The type of plain text.
  static constexpr std::string_view typeString = "public.utf8-plain-text";

  // The pasteboard that copy and paste use.
  static Pasteboard& general();

  // The pasteboard's text of that type, or nothing when it holds none.
  std::optional<std::string> string(std::string_view type = typeString) const;

 private:
  Pasteboard() = default;
};

}  // namespace platform
