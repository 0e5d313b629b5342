/*
 * Canonicalises the platform's locale identifier for ICU and falls back to the root locale for a
 * POSIX variant or a missing language.
 */
#include "app/NameCollationLocale.h"

#include "platform/Locale.h"

#include <string_view>

icu::Locale nameCollationLocale() {
  const icu::Locale current = icu::Locale::createCanonical(platform::Locale::currentIdentifier().c_str());
  if (std::string_view(current.getVariant()) == "POSIX" || std::string_view(current.getLanguage()).empty()) {
    return icu::Locale::getRoot();
  }
  return current;
}
