#pragma once

#include <cstdint>
#include <map>

// What the cover has learned of another display's hidden bar windows while our icons stand on
// that bar: each window's strip hash from the last look kept, the epoch a look must have begun
// in to be kept, and how many of their photos were handed to diagnostics. Owned by the cover;
// main thread only.
class HiddenBarLooks {
 public:
  // Strip hash by hidden bar window.
  using Baselines = std::map<std::uint32_t, std::uint64_t>;

  [[nodiscard]] int epoch() const { return epoch_; }
  [[nodiscard]] const Baselines& baselines() const { return baselines_; }
  [[nodiscard]] int saved() const { return saved_; }

  // Takes a finished look's baselines, unless the looks were forgotten since it began.
  void keep(int lookEpoch, const Baselines& baselines);
  // Counts one more photo handed over; false once the most allowed have been.
  [[nodiscard]] bool countSaved();
  // Our icons came back, the Space changed or the bar was photographed directly: the windows
  // are looked at afresh and no look begun before now is kept.
  void forget();

  // Tests only: a state to start from.
  void setForTesting(const Baselines& baselines, int saved);

 private:
  Baselines baselines_;
  int epoch_ = 0;
  int saved_ = 0;
};
