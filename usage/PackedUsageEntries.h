#pragma once

#include "usage/UsageEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace usage {

// A log file's usage entries, each with the offset of its line, packed into a few bytes.
// Entries of one log change little from line to line, so each field is stored as its miss
// against a guess (the last value plus the last step), and a field the guess gets right costs
// one bit. A file of steady lines costs about a byte an entry instead of the dozens a plain
// entry takes; what is read back is bit for bit what was packed.
class PackedUsageEntries {
 public:
  struct Item {
    std::uint64_t offset = 0;
    UsageEntry entry;
  };

 private:
  static constexpr std::size_t kFields = 7;  // offset, timestamp, four token counts, units

  // Each field's last value and last step, as wrapping unsigned numbers.
  struct Guess {
    std::array<std::uint64_t, kFields> last{};
    std::array<std::uint64_t, kFields> step{};
    std::uint32_t model = 0;  // index into models_
  };

 public:
  // Reads the items back in order.
  class Reader {
   public:
    explicit Reader(const PackedUsageEntries& pack) : pack_(&pack) {}
    // The next item, or false after the last.
    bool next(Item& item);

   private:
    const PackedUsageEntries* pack_;
    std::size_t at_ = 0;
    Guess guess_;
  };

  // Offsets must come in ascending order. Each entry stands for one line: `lines` is not kept.
  void append(std::uint64_t offset, const UsageEntry& entry);
  // Keeps only the items whose offset is above `offset`.
  void dropThrough(std::uint64_t offset);
  void shrinkToFit();

  // True when every entry is later than the one before: a log written in time order, which a
  // merge can then walk as it is, without checking first.
  [[nodiscard]] bool timesRise() const { return timesRise_; }
  // True when every time is a number and none is earlier than the one before: a log written in
  // time order that has lines of one instant, which a merge can still cut into stretches of time.
  [[nodiscard]] bool timesNeverFall() const { return timesNeverFall_; }
  // The timestamp of the last entry; for a non-empty pack only.
  [[nodiscard]] platform::Date lastTimestamp() const;

  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] std::size_t packedBytes() const { return bytes_.size(); }

 private:
  std::vector<unsigned char> bytes_;
  std::vector<ModelName> models_;  // the distinct models, in order of first use
  std::size_t count_ = 0;
  bool timesRise_ = true;
  bool timesNeverFall_ = true;
  Guess tail_;  // after the last item, for the next append
};

}  // namespace usage
