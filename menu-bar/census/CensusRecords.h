#pragma once

#include <string>
#include <sys/types.h>

namespace census {

// A host that owns items (or is a system host) and did not answer in time.
struct SlowHost {
  pid_t pid = 0;
  std::string name;
  friend bool operator==(const SlowHost&, const SlowHost&) = default;
};

}  // namespace census
