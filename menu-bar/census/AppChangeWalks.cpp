#include "menu-bar/census/AppChangeWalks.h"

namespace {

// Ignored starts and quits are counted and logged at most this often.
constexpr platform::TimeInterval kSkippedLogInterval = 60;

}  // namespace

bool AppChangeWalks::changeCame() {
  if (inFlight_) {
    again_ = true;
    return false;
  }
  inFlight_ = true;
  return true;
}

bool AppChangeWalks::walkEnds(bool tornDown) {
  if (again_ && !tornDown) {
    again_ = false;
    return true;
  }
  inFlight_ = false;
  return false;
}

std::optional<int> AppChangeWalks::noteSkipped(platform::Date now) {
  ++skipped_;
  if (now - skippedLoggedAt_ < kSkippedLogInterval) return std::nullopt;
  const int count = skipped_;
  skipped_ = 0;
  skippedLoggedAt_ = now;
  return count;
}
