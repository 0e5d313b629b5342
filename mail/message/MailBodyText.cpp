#include "mail/message/MailBodyText.h"

#include "platform/posix/CharsetDecoder.h"

namespace mail {

std::optional<std::string> MailBodyText::decode(std::string_view bytes, const std::optional<std::string>& charset) {
  namespace CharsetDecoder = posix::CharsetDecoder;
  if (charset && !charset->empty()) {
    const std::string name = CharsetDecoder::isKnown(*charset) ? *charset : "UTF-8";
    if (auto text = CharsetDecoder::decode(bytes, name)) return text;
  }
  for (const char* fallback : {"UTF-8", "windows-1252", "ISO-8859-1", "US-ASCII"}) {
    if (auto text = CharsetDecoder::decode(bytes, fallback)) return text;
  }
  return std::nullopt;
}

}  // namespace mail
