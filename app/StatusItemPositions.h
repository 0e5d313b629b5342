#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The program's say over the system's remembered places of its own status items. Every own
// item is created under the live name of its base autosave name: the base name itself, or
// the base name with a generation appended once the name was renewed, which makes the system
// forget the old place.
namespace StatusItemPositions {

struct Seed {
  std::string_view autosave;  // base name
  double offset;              // preferred position: from the bar's right end
};

// Left to right: separator, Folders, Apps, mail, clipboard, notes, usage, chevron, hub.
inline constexpr std::array<Seed, 9> seeds{{
    {"DodiRerManager.separator", 760},
    {"Tarnfold.folders", 680},
    {"Tarnfold.apps", 610},
    {"Tarnfold.gmail", 540},
    {"Tarnfold.clipboard", 470},
    {"Tarnfold.notes", 400},
    {"Tarnfold.usage", 330},
    {"DodiRerManager.control", 290},
    {"Tarnfold.hub", 260},
}};

inline constexpr std::string_view kPreferredPositionPrefix = "NSStatusItem Preferred Position ";
inline constexpr std::string_view kGenerationPrefix = "Quorvel Status Item Generation ";

std::string preferredPositionKey(const std::string& liveName);
// The autosave name to create the item with; reads the generation, never writes.
std::string liveName(const std::string& base);
// Raises the base name's generation by one and answers the new live name.
std::string renewName(const std::string& base);
// The seed's offset for a base name exactly; none for any other name.
std::optional<double> defaultOffset(const std::string& base);

struct SeedValue {
  std::string key;
  double value = 0;
  friend bool operator==(const SeedValue&, const SeedValue&) = default;
};

// For each seed in order, the preferred-position key of its live name and its offset, unless
// the key is among `existingKeys` (the keys of the whole standard defaults).
std::vector<SeedValue> missingSeeds(const std::set<std::string>& existingKeys);

}  // namespace StatusItemPositions
