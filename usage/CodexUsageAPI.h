#pragma once

#include "usage/CodexAPIReading.h"
#include "usage/LiveReaderTimeouts.h"

#include <optional>
#include <string>

namespace usage {

// Codex's live usage endpoint, asked with the sign-in Codex's own tool keeps in
// ~/.codex/auth.json. The sign-in is read afresh at every call and never kept or logged.
// Never throws; blocks the calling (background) thread for one call. Safe from any thread:
// it keeps nothing between calls.
class CodexUsageAPI {
 public:
  static constexpr const char* kDefaultOrigin = "https://chatgpt.com";
  static constexpr const char* kUsagePath = "/backend-api/codex/usage";

  // `origin` is scheme and host (and port); anything but https is refused at every call.
  explicit CodexUsageAPI(std::string origin = kDefaultOrigin, LiveReaderTimeouts timeouts = {});

  [[nodiscard]] CodexAPIReading fetchUsageAndResets() const;

  const std::string& origin() const { return origin_; }

 private:
  struct CodexAuth {
    std::string token;
    std::string accountID;  // empty when the file has none
  };
  [[nodiscard]] static std::optional<CodexAuth> readCodexAuth();

  std::string origin_;
  LiveReaderTimeouts timeouts_;
};

}  // namespace usage
