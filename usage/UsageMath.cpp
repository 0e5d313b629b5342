#include "usage/UsageMath.h"

#include "usage/CountMath.h"

#include <algorithm>
#include <cmath>

namespace usage::UsageMath {
namespace {

struct TierRule {
  const char* fragment;
  std::int64_t cap;
  const char* label;
};

// Tested in this order; the first match wins ("20x" before "5x", "pro" before "max").
constexpr TierRule kTierRules[] = {
    {"20x", 30'000'000, "Max 20x"},
    {"5x", 8'000'000, "Max 5x"},
    {"pro", 1'500'000, "Pro"},
    {"max", 8'000'000, "Max"},
};

const TierRule* ruleFor(const std::string& tier) {
  // ASCII lower-casing is enough: no other character lower-cases into the letters tested.
  std::string lowered = tier;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  for (const TierRule& rule : kTierRules) {
    if (lowered.find(rule.fragment) != std::string::npos) return &rule;
  }
  return nullptr;
}

}  // namespace

platform::Date hourFloor(platform::Date date) {
  const double unixSeconds = platform::unixTimeFromDate(date);
  return platform::dateFromUnixTime(unixSeconds - std::fmod(unixSeconds, 3600.0));
}

std::vector<SessionBlock> sessionBlocks(UsageEntryRange entries, double windowHours) {
  const double window = windowHours * 3600.0;
  const auto byTime = [](const UsageEntry& a, const UsageEntry& b) { return a.timestamp < b.timestamp; };
  // Entries a walk hands over are in time order already; others are sorted first.
  std::vector<UsageEntry> ordered;
  if (!entries.inTimeOrder()) {
    ordered = entries.toVector();
    std::stable_sort(ordered.begin(), ordered.end(), byTime);
  }

  std::vector<SessionBlock> blocks;
  std::optional<SessionBlock> open;
  const auto take = [&](const UsageEntry& entry) {
    if (open && (entry.timestamp - open->start >= window || entry.timestamp - open->lastActivity >= window)) {
      blocks.push_back(*open);
      open.reset();
    }
    if (!open) open = SessionBlock{hourFloor(entry.timestamp), 0, entry.timestamp, {}};
    open->used = CountMath::add(open->used, entry.units);
    open->tokens += entry.tokens;
    open->lastActivity = entry.timestamp;
  };
  const SharedUsageEntries* walk = entries.packed();
  const SharedUsageEntries::Summary* summary = walk != nullptr ? walk->summary() : nullptr;
  if (summary != nullptr && summary->groupable && walk->inTimeOrder()) {
    // A walk in time order is taken a run at a time: a run whose last entry is within the open
    // block's window from its start and from its last activity cannot end it anywhere (no step
    // inside it is longer), so its sums are added at once; any other is walked entry by entry.
    for (const SharedUsageEntries::Run& run : summary->runs) {
      if (open && run.last - open->start < window && run.last - open->lastActivity < window) {
        open->used = CountMath::add(open->used, run.units);
        open->tokens += run.tokens;
        open->lastActivity = run.last;
        continue;
      }
      PackedUsageEntries::Reader reader = run.start;
      PackedUsageEntries::Item item;
      for (std::size_t i = 0; i < run.count && reader.next(item); ++i) take(SharedUsageEntries::entryOf(item));
    }
  } else {
    for (const UsageEntry& entry : ordered.empty() ? entries : UsageEntryRange(ordered)) take(entry);
  }
  if (open) blocks.push_back(*open);
  return blocks;
}

std::optional<SessionBlock> currentSession(std::span<const SessionBlock> blocks, platform::Date now,
                                           double windowHours) {
  if (blocks.empty()) return std::nullopt;
  const SessionBlock& last = blocks.back();
  if (now < last.start + windowHours * 3600.0) return last;
  return std::nullopt;
}

std::optional<std::int64_t> historicalPeak(std::span<const SessionBlock> blocks, platform::Date now,
                                           double windowHours) {
  std::optional<std::int64_t> peak;
  for (const SessionBlock& block : blocks) {
    if (now < block.start + windowHours * 3600.0) continue;
    if (!peak || block.used > *peak) peak = block.used;
  }
  return peak;
}

std::optional<std::int64_t> capForTier(const std::optional<std::string>& tier) {
  if (!tier) return std::nullopt;
  const TierRule* rule = ruleFor(*tier);
  if (rule == nullptr) return std::nullopt;
  return rule->cap;
}

std::string planLabel(const std::optional<std::string>& tier) {
  if (!tier) return "Unknown";
  const TierRule* rule = ruleFor(*tier);
  return rule != nullptr ? rule->label : "Custom";
}

std::optional<std::int64_t> resolveCap(std::optional<std::int64_t> tierSeed, std::optional<std::int64_t> learned,
                                       std::optional<std::int64_t> override) {
  if (override && *override > 0) return override;
  std::optional<std::int64_t> cap;
  for (const auto& candidate : {tierSeed, learned}) {
    if (candidate && *candidate > 0 && (!cap || *candidate > *cap)) cap = candidate;
  }
  return cap;
}

}  // namespace usage::UsageMath
