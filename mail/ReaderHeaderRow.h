#pragma once

#include "mail/MailText.h"

#include <string>

namespace mail {

// One labelled line of the reader's header block and of the plain-text export.
struct ReaderHeaderRow {
  std::string label;
  std::string value;

  friend bool operator==(const ReaderHeaderRow& a, const ReaderHeaderRow& b) {
    return MailText::equal(a.label, b.label) && MailText::equal(a.value, b.value);
  }
};

}  // namespace mail
