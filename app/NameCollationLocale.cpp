#include "app/NameCollationLocale.h"

#include <string_view>

icu::Locale nameCollationLocale() {
  const icu::Locale& current = icu::Locale::getDefault();
  if (std::string_view(current.getVariant()) == "POSIX" || std::string_view(current.getLanguage()).empty()) {
    return icu::Locale::getRoot();
  }
  return current;
}
