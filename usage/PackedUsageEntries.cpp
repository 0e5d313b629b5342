/*
 * Packs usage entries into a byte stream and reads them back. An item is a header byte, then a
 * model index if the model changed, then the zigzag varint misses of the fields whose guess was
 * wrong. The writer keeps its guess state in the pack and a reader builds its own from zero, so
 * the two must update it identically, in the same field order. Dropping leading items means
 * unpacking and packing the rest afresh.
 */
#include "usage/PackedUsageEntries.h"

#include "usage/UsageLine.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace usage {
namespace {

// Bit i of an item's first byte: field i missed its guess and its miss follows. The top bit:
// the model differs from the item before, and its index follows.
constexpr unsigned char kModelChanged = 0x80;

// Positions in the array fieldsOf builds, with the token counts at 2 to 5. Units must come last,
// because their guess needs the tokens of the same item.
constexpr std::size_t kOffset = 0;
constexpr std::size_t kTimestamp = 1;
constexpr std::size_t kUnits = 6;

// Folds the sign into the low bit so that small misses either way stay short: 0, -1, 1, -2 become
// 0, 1, 2, 3.
std::uint64_t zigzag(std::uint64_t value) {
  const auto signedValue = static_cast<std::int64_t>(value);
  return (value << 1) ^ static_cast<std::uint64_t>(signedValue >> 63);
}

// The second part is 0 for an even code and all ones for an odd one, which flips the bits back: 1
// gives -1, 2 gives 1.
std::uint64_t unzigzag(std::uint64_t value) { return (value >> 1) ^ (~(value & 1) + 1); }

// At most ten bytes at out[at], which moves past them.
void putVarint(unsigned char* out, std::size_t& at, std::uint64_t value) {
  // Seven bits a byte, lowest first, the top bit meaning more follow: 300 becomes AC 02.
  while (value >= 0x80) {
    out[at++] = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  out[at++] = static_cast<unsigned char>(value);
}

std::uint64_t getVarint(const std::vector<unsigned char>& in, std::size_t& at) {
  // Most misses are small: one byte.
  if (at < in.size() && in[at] < 0x80) return in[at++];
  // Stops at the end of the data or after ten bytes, even if the last byte read says more follow.
  std::uint64_t value = 0;
  for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
    const unsigned char byte = in[at++];
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

// The timestamp travels as its raw bits, not as a converted number, so it comes back exactly, NaN
// included.
std::array<std::uint64_t, 7> fieldsOf(std::uint64_t offset, const UsageEntry& entry) {
  return {offset,
          std::bit_cast<std::uint64_t>(entry.timestamp),
          static_cast<std::uint64_t>(entry.tokens.input),
          static_cast<std::uint64_t>(entry.tokens.output),
          static_cast<std::uint64_t>(entry.tokens.cacheCreation),
          static_cast<std::uint64_t>(entry.tokens.cacheRead),
          static_cast<std::uint64_t>(entry.units)};
}

TokenBreakdown tokensOf(const std::array<std::uint64_t, 7>& fields) {
  return {static_cast<std::int64_t>(fields[2]), static_cast<std::int64_t>(fields[3]),
          static_cast<std::int64_t>(fields[4]), static_cast<std::int64_t>(fields[5])};
}

}  // namespace

void PackedUsageEntries::append(std::uint64_t offset, const UsageEntry& entry) {
  const auto fields = fieldsOf(offset, entry);
  std::uint32_t model = tail_.model;
  // Comparing with the previous model first spares the linear search for runs of the same model.
  if (models_.empty() || !(models_[model] == entry.model)) {
    const auto found = std::find(models_.begin(), models_.end(), entry.model);
    model = static_cast<std::uint32_t>(found - models_.begin());
    if (found == models_.end()) models_.push_back(entry.model);
  }
  // Both order checks read the previous timestamp from tail_, so they must run before the loop
  // below overwrites it. An equal time clears only timesRise_.
  if (count_ > 0 && !(lastTimestamp() < entry.timestamp)) timesRise_ = false;
  if (std::isnan(entry.timestamp) || (count_ > 0 && entry.timestamp < lastTimestamp())) timesNeverFall_ = false;
  // Staged whole and appended at once: the first scan packs a million lines and more.
  unsigned char staged[1 + (1 + kFields) * 10];
  // Byte 0 is held back for the header, which is known only after the loop.
  std::size_t size = 1;
  unsigned char header = 0;
  if (count_ == 0 || model != tail_.model) {
    header |= kModelChanged;
    putVarint(staged, size, model);
  }
  for (std::size_t i = 0; i < kFields; ++i) {
    // Units are guessed from the tokens, as a line's units are made from them.
    const std::uint64_t guess = i == kUnits ? static_cast<std::uint64_t>(usageUnits(tokensOf(fields)))
                                            : tail_.last[i] + tail_.step[i];
    // With offsets 100, 200, 310 the first misses by 100 and sets the step to 100, the second is
    // guessed right, and the third misses its guess of 300 by 10, stored as 20 in one byte.
    if (fields[i] != guess) {
      header |= static_cast<unsigned char>(1u << i);
      putVarint(staged, size, zigzag(fields[i] - guess));
    }
    // The step needs the old last value, so it is set first.
    tail_.step[i] = fields[i] - tail_.last[i];
    tail_.last[i] = fields[i];
  }
  staged[0] = header;
  bytes_.insert(bytes_.end(), staged, staged + size);
  tail_.model = model;
  ++count_;
}

bool PackedUsageEntries::Reader::next(Item& item) {
  const auto& bytes = pack_->bytes_;
  if (at_ >= bytes.size()) return false;
  const unsigned char header = bytes[at_++];
  // Without the flag the model of the item before carries over. The index precedes the misses, as
  // append wrote it.
  if ((header & kModelChanged) != 0) guess_.model = static_cast<std::uint32_t>(getVarint(bytes, at_));
  std::array<std::uint64_t, kFields> fields{};
  for (std::size_t i = 0; i < kFields; ++i) {
    // The token fields are already decoded when the units are reached, so this repeats the
    // writer's guess exactly.
    std::uint64_t value = i == kUnits ? static_cast<std::uint64_t>(usageUnits(tokensOf(fields)))
                                      : guess_.last[i] + guess_.step[i];
    if ((header & (1u << i)) != 0) value += unzigzag(getVarint(bytes, at_));
    fields[i] = value;
    guess_.step[i] = value - guess_.last[i];
    guess_.last[i] = value;
  }
  item.offset = fields[kOffset];
  item.entry = UsageEntry{std::bit_cast<platform::Date>(fields[kTimestamp]), static_cast<std::int64_t>(fields[kUnits]),
                          tokensOf(fields), pack_->models_[guess_.model]};
  return true;
}

void PackedUsageEntries::dropThrough(std::uint64_t offset) {
  Reader reader(*this);
  Item item;
  std::size_t dropped = 0;
  while (reader.next(item) && item.offset <= offset) ++dropped;
  // Nothing to drop, so the packed bytes stay untouched.
  if (dropped == 0) return;
  // The guesses run from the first item, so what stays is packed again from its start.
  PackedUsageEntries kept;
  // Here `item` holds the first one to keep: dropping through 20 from 10, 20, 30 leaves it at 30.
  // If all were dropped it still holds a dropped item and must not be appended. Appending anew
  // also rebuilds the model list and the time-order flags from what stays.
  if (dropped < count_) {
    kept.bytes_.reserve(bytes_.size());
    kept.append(item.offset, item.entry);
    while (reader.next(item)) kept.append(item.offset, item.entry);
    kept.shrinkToFit();
  }
  *this = std::move(kept);
}

void PackedUsageEntries::shrinkToFit() { bytes_.shrink_to_fit(); }

platform::Date PackedUsageEntries::lastTimestamp() const {
  return std::bit_cast<platform::Date>(tail_.last[kTimestamp]);
}

}  // namespace usage
