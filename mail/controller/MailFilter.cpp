/*
 * Narrows a message list to one account, comparing ids by canonical Unicode equality, and sorts
 * copies so that the caller's list keeps its order.
 */
#include "mail/controller/MailFilter.h"

#include "app/UnicodeText.h"

#include <algorithm>

namespace mail::MailFilter {

std::vector<Envelope> envelopes(const std::vector<Envelope>& all, const std::optional<std::string>& accountId) {
  std::vector<Envelope> kept;
  for (const Envelope& envelope : all) {
    if (!accountId || UnicodeText::canonicallyEqual(envelope.accountId, *accountId)) kept.push_back(envelope);
  }
  std::ranges::stable_sort(kept, [](const Envelope& a, const Envelope& b) { return a.date > b.date; });
  return kept;
}

}  // namespace mail::MailFilter
