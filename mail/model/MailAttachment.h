#pragma once

#include "app/UnicodeText.h"

#include <cstdint>
#include <string>

namespace mail {

// One attachment of a message as the provider lists it.
struct MailAttachment {
  std::string id;  // what the provider fetches the bytes by; may be empty
  std::string filename;
  std::string mimeType;
  std::int64_t size = 0;
  bool isInline = false;  // shown inside the HTML body rather than listed

  friend bool operator==(const MailAttachment& a, const MailAttachment& b) {
    return a.size == b.size && a.isInline == b.isInline && UnicodeText::canonicallyEqual(a.id, b.id) &&
           UnicodeText::canonicallyEqual(a.filename, b.filename) &&
           UnicodeText::canonicallyEqual(a.mimeType, b.mimeType);
  }
};

}  // namespace mail
