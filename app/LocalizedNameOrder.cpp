/*
 * Compares names with an ICU collator made once per object, and falls back to comparing
 * lower-cased text when none could be created.
 */
#include "app/LocalizedNameOrder.h"

#include "app/NameCollationLocale.h"
#include "app/TextCase.h"

#include <unicode/coll.h>

struct LocalizedNameOrder::Collation {
  std::unique_ptr<icu::Collator> collator;
};

LocalizedNameOrder::LocalizedNameOrder() : collation_(std::make_unique<Collation>()) {
  UErrorCode status = U_ZERO_ERROR;
  collation_->collator.reset(icu::Collator::createInstance(nameCollationLocale(), status));
  if (U_FAILURE(status) || !collation_->collator) {
    collation_->collator.reset();
    return;
  }
  // Secondary strength looks at letters and accents but not case: "Mail" equals "mail", while
  // "resume" and "résumé" differ.
  collation_->collator->setStrength(icu::Collator::SECONDARY);
  collation_->collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
}

// Defined here because destroying the pointer needs the complete `Collation` type, which the
// header only declares.
LocalizedNameOrder::~LocalizedNameOrder() = default;

bool LocalizedNameOrder::less(std::string_view a, std::string_view b) const {
  if (!collation_->collator) return TextCase::lower(a) < TextCase::lower(b);
  UErrorCode status = U_ZERO_ERROR;
  return collation_->collator->compareUTF8(a, b, status) == UCOL_LESS;
}
