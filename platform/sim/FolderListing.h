#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What a file panel lists of one folder of the real file system: its visible entries (names
// that start with a dot stay hidden, as the system's panels hide them) sorted by name without
// letter case, and why a folder that cannot be read shows nothing. At most a cap of entries
// are read (a folder with more shows those first read, and counts the rest).
namespace sim::FolderListing {

inline constexpr std::size_t kCap = 1000;

struct Entry {
  std::string name;
  // A folder the panel goes into; an application bundle ("….app") counts as a file.
  bool isFolder = false;
};

struct Listing {
  std::vector<Entry> entries;
  std::size_t leftOut = 0;  // entries past the cap
  std::optional<std::string> error;
};

Listing list(const std::string& folder, std::size_t cap = kCap);
// The folder that holds `path` ("/" holds itself); `path` without a final "/".
std::string enclosingFolder(const std::string& path);
// `folder` joined with a name.
std::string child(const std::string& folder, const std::string& name);
// The path with "." and ".." taken out and no final "/" (the root stays "/").
std::string standardised(const std::string& path);

}  // namespace sim::FolderListing
