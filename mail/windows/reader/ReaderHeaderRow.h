#pragma once

#include "app/UnicodeText.h"

#include <string>

namespace mail {

// One labelled line of the reader's header block and of the plain-text export.
struct ReaderHeaderRow {
  std::string label;
  std::string value;

  friend bool operator==(const ReaderHeaderRow& a, const ReaderHeaderRow& b) {
    return UnicodeText::canonicallyEqual(a.label, b.label) && UnicodeText::canonicallyEqual(a.value, b.value);
  }
};

}  // namespace mail
