#include "mail/windows/undo-send/UndoSendBanner.h"

#include "app/TextTrim.h"

namespace mail {

std::string UndoSendBanner::subtitle(std::string_view subject) {
  std::string trimmed = TextTrim::whitespaceAndNewlines(subject);
  return trimmed.empty() ? std::string("Your Message") : trimmed;
}

}  // namespace mail
