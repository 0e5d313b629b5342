#pragma once

#include <string>

namespace mail {

// An account that must be signed in again, offered as a row under the message list.
struct ReconnectRow {
  std::string id;
  std::string label;
  friend bool operator==(const ReconnectRow&, const ReconnectRow&) = default;
};

}  // namespace mail
