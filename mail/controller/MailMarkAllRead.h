#pragma once

#include <set>
#include <string>
#include <vector>

namespace mail {

namespace MailMarkAllRead {

// No run marks more than this many messages, even while the server keeps listing unread ones.
inline constexpr std::size_t kMaxAttempts = 2000;

// The ids of `listed` to mark read next: in listed order, each once, none already tried, and
// never so many that tried plus the batch exceed the run's cap.
std::vector<std::string> nextBatch(const std::vector<std::string>& listed, const std::set<std::string>& tried);

}  // namespace MailMarkAllRead
}  // namespace mail
