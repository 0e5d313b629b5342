#include "app/StatusItemPositions.h"

#include "platform/Defaults.h"

#include <algorithm>
#include <cstdint>

namespace {

std::string generationKey(const std::string& base) { return std::string(StatusItemPositions::kGenerationPrefix) + base; }

// A stored generation below zero or too large to raise counts as none.
std::int64_t generation(const std::string& base) {
  const auto stored = platform::Defaults::standard().integer(generationKey(base));
  if (!stored || *stored < 0 || *stored >= INT64_MAX) return 0;
  return *stored;
}

}  // namespace

std::string StatusItemPositions::preferredPositionKey(const std::string& liveName) {
  return std::string(kPreferredPositionPrefix) + liveName;
}

std::string StatusItemPositions::liveName(const std::string& base) {
  const std::int64_t g = generation(base);
  return g == 0 ? base : base + "." + std::to_string(g);
}

std::string StatusItemPositions::renewName(const std::string& base) {
  platform::Defaults::standard().set(generationKey(base), generation(base) + 1);
  return liveName(base);
}

std::optional<double> StatusItemPositions::defaultOffset(const std::string& base) {
  const auto found = std::ranges::find_if(seeds, [&](const Seed& seed) { return seed.autosave == base; });
  if (found == seeds.end()) return std::nullopt;
  return found->offset;
}

std::vector<StatusItemPositions::SeedValue> StatusItemPositions::missingSeeds(const std::set<std::string>& existingKeys) {
  std::vector<SeedValue> out;
  for (const auto& seed : seeds) {
    const std::string key = preferredPositionKey(liveName(std::string(seed.autosave)));
    if (existingKeys.contains(key)) continue;
    out.push_back(SeedValue{key, seed.offset});
  }
  return out;
}
