/*
 * Folds an optional header value into one line with single spaces, giving none when nothing but
 * white space was there.
 */
#include "mail/ReaderHeader.h"

#include "mail/MailText.h"

namespace mail::ReaderHeader {

std::optional<std::string> clean(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string joined = MailText::join(MailText::splitDroppingEmpty(*value, MailText::isWhitespaceOrNewline), " ");
  if (joined.empty()) return std::nullopt;
  return joined;
}

}  // namespace mail::ReaderHeader
