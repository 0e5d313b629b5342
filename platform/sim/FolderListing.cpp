#include "platform/sim/FolderListing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace sim::FolderListing {
namespace {

std::string lowered(const std::string& text) {
  std::string out = text;
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

Listing list(const std::string& folder, std::size_t cap) {
  namespace fs = std::filesystem;
  Listing listing;
  std::error_code error;
  fs::directory_iterator it(folder, fs::directory_options::none, error);
  if (error) {
    listing.error = error.message();
    return listing;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    // Past the cap entries are only counted: a huge folder costs no more than the cap.
    if (listing.entries.size() >= cap) {
      ++listing.leftOut;
      continue;
    }
    std::error_code statusError;
    const bool directory = fs::is_directory(it->path(), statusError);  // follows links, as the panels do
    listing.entries.push_back(Entry{name, directory && !name.ends_with(".app")});
  }
  if (error && listing.entries.empty()) listing.error = error.message();
  std::ranges::sort(listing.entries, [](const Entry& a, const Entry& b) {
    const std::string left = lowered(a.name);
    const std::string right = lowered(b.name);
    return left != right ? left < right : a.name < b.name;
  });
  return listing;
}

std::string standardised(const std::string& path) {
  const std::string normal = std::filesystem::path(path).lexically_normal().string();
  if (normal.size() > 1 && normal.ends_with('/')) return normal.substr(0, normal.size() - 1);
  return normal.empty() ? "/" : normal;
}

std::string enclosingFolder(const std::string& path) {
  const std::string clean = standardised(path);
  const auto slash = clean.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return clean.substr(0, slash);
}

std::string child(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace sim::FolderListing
