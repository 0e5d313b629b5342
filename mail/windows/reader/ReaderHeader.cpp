#include "mail/windows/reader/ReaderHeader.h"

#include "app/UnicodeText.h"

namespace mail::ReaderHeader {

std::optional<std::string> clean(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string joined = UnicodeText::join(UnicodeText::splitDroppingEmpty(*value, UnicodeText::isWhiteSpace), " ");
  if (joined.empty()) return std::nullopt;
  return joined;
}

}  // namespace mail::ReaderHeader
