#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace sim {

// The items the program dropped on other applications' windows, as they took them.
class DropWorld {
 public:
  struct Drop {
    pid_t targetPid = 0;
    std::vector<std::pair<std::string, std::string>> data;
  };

  static DropWorld& shared() {
    static DropWorld world;
    return world;
  }
  void reset() { drops_.clear(); }
  void record(Drop drop) { drops_.push_back(std::move(drop)); }
  const std::vector<Drop>& drops() const { return drops_; }

 private:
  std::vector<Drop> drops_;
};

}  // namespace sim
