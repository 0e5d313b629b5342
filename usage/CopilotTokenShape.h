#pragma once

#include <string>

namespace usage {

// The form of a pasted GitHub token, judged by its prefix only.
struct CopilotTokenShape {
  enum class Kind {
    fineGrained,       // a fine-grained personal access token: the only kind that is stored
    otherGitHubToken,  // another kind of GitHub token; `prefix` is the one that matched
    unrecognized,
  };
  Kind kind = Kind::unrecognized;
  std::string prefix;

  friend bool operator==(const CopilotTokenShape&, const CopilotTokenShape&) = default;
};

}  // namespace usage
