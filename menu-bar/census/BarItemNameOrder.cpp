#include "menu-bar/census/BarItemNameOrder.h"

#include "app/TextCase.h"
#include "menu-bar/census/DodiRerBarItem.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// The user's language for ordering names. A process started under the POSIX locale gets an
// ordering that puts every capital before every small letter; the root order is taken instead.
icu::Locale collationLocale() {
  const icu::Locale& current = icu::Locale::getDefault();
  if (std::string_view(current.getVariant()) == "POSIX" || std::string_view(current.getLanguage()).empty()) {
    return icu::Locale::getRoot();
  }
  return current;
}

}  // namespace

void sortByDisplayName(std::vector<DodiRerBarItem>& items) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(collationLocale(), status));
  if (U_SUCCESS(status) && collator) {
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  }
  if (U_FAILURE(status) || !collator) {
    std::ranges::stable_sort(items, [](const DodiRerBarItem& a, const DodiRerBarItem& b) {
      return TextCase::lower(a.displayName) < TextCase::lower(b.displayName);
    });
    return;
  }
  std::ranges::stable_sort(items, [&collator](const DodiRerBarItem& a, const DodiRerBarItem& b) {
    UErrorCode compareStatus = U_ZERO_ERROR;
    return collator->compareUTF8(a.displayName, b.displayName, compareStatus) == UCOL_LESS;
  });
}
