#pragma once

#include "platform/Time.h"

#include <optional>

// The re-reads of the bar after applications start or quit: one walk at a time, which goes once
// more when changes came while it read; and the count of changes ignored because they cannot
// change the bar, logged at most once a minute. Main thread only.
class AppChangeWalks {
 public:
  // A start or quit came: true when a walk is to start; otherwise the running one goes again.
  [[nodiscard]] bool changeCame();
  // The walk begins to read: changes that came before it are seen by it.
  void walkStarts() { again_ = false; }
  // The walk read the bar: true when it is to go once more (it stays in flight then).
  [[nodiscard]] bool walkEnds(bool tornDown);

  [[nodiscard]] bool inFlight() const { return inFlight_; }
  [[nodiscard]] bool walkAgain() const { return again_; }

  // Counts an ignored change; the count to log once the last line is a minute old (the count
  // then starts again), else nothing.
  [[nodiscard]] std::optional<int> noteSkipped(platform::Date now);
  [[nodiscard]] int skipped() const { return skipped_; }

 private:
  bool inFlight_ = false;
  bool again_ = false;
  int skipped_ = 0;
  platform::Date skippedLoggedAt_ = platform::kDistantPast;
};
