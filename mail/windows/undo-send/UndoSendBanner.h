#pragma once

#include <string>
#include <string_view>

namespace mail {

namespace UndoSendBanner {
// The subject as the countdown shows it: trimmed, or "Your Message" when nothing is left.
std::string subtitle(std::string_view subject);
}  // namespace UndoSendBanner

}  // namespace mail
