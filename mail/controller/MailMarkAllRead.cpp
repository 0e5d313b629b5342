/*
 * Picks the next ids to mark read, counting the tried ones against the cap: with 1990 tried, at
 * most 10 more are taken.
 */
#include "mail/controller/MailMarkAllRead.h"

namespace mail::MailMarkAllRead {

std::vector<std::string> nextBatch(const std::vector<std::string>& listed, const std::set<std::string>& tried) {
  std::vector<std::string> batch;
  std::set<std::string> taken;
  for (const auto& id : listed) {
    if (tried.contains(id) || taken.contains(id)) continue;
    if (batch.size() + tried.size() >= kMaxAttempts) break;
    batch.push_back(id);
    taken.insert(id);
  }
  return batch;
}

}  // namespace mail::MailMarkAllRead
