#pragma once

#include "platform/Value.h"

#include <mutex>
#include <optional>

namespace sim {

// The login session of the simulated machine: whether its screen is locked, or a dictionary
// a test sets whole (none: no session at all). Read from any thread.
class SessionWorld {
 public:
  static SessionWorld& shared();

  void reset();
  void setScreenLocked(bool locked);
  bool screenLocked() const;
  // Replaces the dictionary the session answers until `reset` or `setScreenLocked`.
  void setDictionaryForTesting(std::optional<platform::ValueDictionary> dictionary);
  std::optional<platform::ValueDictionary> dictionary() const;

 private:
  mutable std::mutex mutex_;
  bool locked_ = false;
  std::optional<std::optional<platform::ValueDictionary>> override_;
};

}  // namespace sim
