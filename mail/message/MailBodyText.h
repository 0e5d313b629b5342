#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The text of a body part: in its declared character set (an unknown name counts as UTF-8),
// else the first of UTF-8, Windows-1252, ISO Latin-1 and ASCII that reads it.
namespace MailBodyText {
std::optional<std::string> decode(std::string_view bytes, const std::optional<std::string>& charset);
}  // namespace MailBodyText

}  // namespace mail
