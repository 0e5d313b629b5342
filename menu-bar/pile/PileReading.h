#pragma once

#include <set>
#include <string>

// What the manager keeps about reading the system's overflow: whether a read runs now, whether
// one ran in this run of the program, the icon owners known when the last read began, and what
// the last listing suggested (more icons than it showed; a full overflow). Main thread only.
class PileReading {
 public:
  [[nodiscard]] bool running() const { return running_; }
  [[nodiscard]] bool readThisRun() const { return readThisRun_; }
  // Whether `owner` already had icons when a read began; a newer owner is worth a fresh read.
  [[nodiscard]] bool ownerKnown(const std::string& owner) const { return owners_.contains(owner); }
  [[nodiscard]] bool ownersEmpty() const { return owners_.empty(); }
  [[nodiscard]] bool mayHoldMore() const { return mayHoldMore_; }
  [[nodiscard]] bool looksFull() const { return looksFull_; }

  void markReadThisRun() { readThisRun_ = true; }
  void begin(const std::set<std::string>& owners) {
    running_ = true;
    owners_.insert(owners.begin(), owners.end());
  }
  void end() { running_ = false; }
  void noteMayHoldMore(bool may) { mayHoldMore_ = may; }
  void noteLooksFull(bool full) { looksFull_ = full; }

  // Tests start from a read in flight or a run whose first read is still owed.
  void setRunningForTesting(bool running) { running_ = running; }
  void setReadThisRunForTesting(bool read) { readThisRun_ = read; }

 private:
  bool running_ = false;
  bool readThisRun_ = false;
  std::set<std::string> owners_;
  bool mayHoldMore_ = false;
  bool looksFull_ = false;
};
