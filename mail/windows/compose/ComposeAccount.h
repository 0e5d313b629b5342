#pragma once

#include <string>

namespace mail {

// One sending account as the compose window's From choice shows it.
struct ComposeAccount {
  std::string id;     // what a draft's fromAccountId refers to: "<provider kind>:<subject id>"
  std::string email;  // written into the draft's from
  std::string label;  // the From item's title
  bool operator==(const ComposeAccount&) const = default;
};

}  // namespace mail
