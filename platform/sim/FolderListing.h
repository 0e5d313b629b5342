#pragma once

#include <optional>
#include <string>
#include <vector>

// What a file panel lists of one folder of the real file system: every visible entry (names
// that start with a dot stay hidden, as the system's panels hide them) in the order the
// system's panels sort by name (the user's language, letter case set aside, numbers compared
// as numbers: "File 2" before "file 10"), and why a folder that cannot be read shows nothing.
namespace sim::FolderListing {

struct Entry {
  std::string name;
  // A folder the panel goes into; an application bundle ("….app") counts as a file.
  bool isFolder = false;
};

struct Listing {
  std::vector<Entry> entries;
  std::optional<std::string> error;
};

Listing list(const std::string& folder);
// The folder that holds `path` ("/" holds itself); `path` without a final "/".
std::string enclosingFolder(const std::string& path);
// `folder` joined with a name.
std::string child(const std::string& folder, const std::string& name);
// The path with "." and ".." taken out and no final "/" (the root stays "/").
std::string standardised(const std::string& path);
// Whether a typed name names an entry of the folder itself: not empty, no "/", not "." or "..",
// as the system's panels refuse a "/" in a name.
bool isPlainName(const std::string& name);

}  // namespace sim::FolderListing
