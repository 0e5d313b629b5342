#pragma once

#include <map>
#include <optional>
#include <string>

// Where each of our status items stood when it was taken off the bar, so that it comes back to
// the same place when it is switched on again, and the first place of the strip item. Made and
// owned by the application delegate; main thread only.
class StatusItemSlots {
 public:
  // Remembers where the system places the item `slot` (a base autosave name) now.
  void capture(const std::string& slot);
  // Gives the system a place for the item `slot` when it knows none: the remembered one, else
  // the item's default.
  void restore(const std::string& slot);
  // The strip item's first place: where a launcher it replaces stood, else beside the hub, else
  // the Apps item's default; a place the user gave it stays.
  void seedStrip();

  // The places remembered, by slot.
  [[nodiscard]] const std::map<std::string, double>& savedOffsets() const { return savedOffsets_; }

  // Seam for tests that start from a remembered place.
  void setSavedOffsetForTesting(const std::string& slot, double offset) { savedOffsets_[slot] = offset; }

 private:
  [[nodiscard]] std::optional<double> saved(const std::string& slot) const;

  std::map<std::string, double> savedOffsets_;
};
