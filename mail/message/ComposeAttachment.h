#pragma once

#include "app/UnicodeText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mail {

// One file attached to an outgoing message.
struct ComposeAttachment {
  std::string filename;  // the name the recipient sees
  std::string mimeType;  // an unusable type is replaced when the message is written
  std::vector<std::uint8_t> data;

  friend bool operator==(const ComposeAttachment& a, const ComposeAttachment& b) {
    return a.data == b.data && UnicodeText::canonicallyEqual(a.filename, b.filename) &&
           UnicodeText::canonicallyEqual(a.mimeType, b.mimeType);
  }
};

}  // namespace mail
