/*
 * Turns typed text into a file-name pattern and reads a metadata query's results back as search
 * hits. The two halves meet only in the text: the caller builds the query from the pattern, then
 * passes that query and the text here, where each name is scored again.
 */
#include "launchers/FoldersGlobalSearch.h"

#include "app/TextTrim.h"
#include "launchers/FoldersPath.h"
#include "platform/Files.h"
#include "platform/MetadataQuery.h"
#include "search/QuickSearchMatch.h"

#include <algorithm>

namespace {

constexpr std::size_t kResultsPerBatch = 200;

const std::string* textOf(const platform::MetadataItem& item, const char* attribute) {
  const auto found = item.find(attribute);
  return found == item.end() ? nullptr : found->second.as<std::string>();
}

// The item's own type list decides only when it is an array made up wholly of strings; with the
// attribute absent or of another shape, the disk is asked instead.
bool hasFolderType(const platform::MetadataItem& item, const std::string& path) {
  const auto found = item.find(platform::MetadataQuery::kContentTypeTree);
  if (found != item.end()) {
    if (const auto* types = found->second.as<platform::ValueArray>()) {
      const bool allText = std::ranges::all_of(*types, [](const platform::Value& v) { return v.is<std::string>(); });
      if (allText) {
        return std::ranges::any_of(*types, [](const platform::Value& v) { return *v.as<std::string>() == "public.folder"; });
      }
    }
  }
  return platform::Files::isFolder(path);
}

}  // namespace

std::optional<std::string> foldersSpotlightNamePattern(const std::string& text) {
  const std::string plain = TextTrim::whitespaceAndNewlines(text);
  if (plain.empty()) return std::nullopt;
  std::string escaped;
  for (const char c : plain) {
    // Text "a*b" becomes "*a\*b*": the typed star is matched literally, the outer two stay
    // wildcards.
    if (c == '\\' || c == '*' || c == '?') escaped += '\\';
    escaped += c;
  }
  return "*" + escaped + "*";
}

std::vector<FoldersSearchHit> foldersGlobalHits(platform::MetadataQuery& query, const std::string& text) {
  std::vector<FoldersSearchHit> hits;
  query.disableUpdates();
  // With 350 results, indexes 0 to 199 are read. The cap counts results, not hits, so skipped ones
  // use it up too.
  const std::size_t count = std::min(query.resultCount(), kResultsPerBatch);
  for (std::size_t i = 0; i < count; ++i) {
    const platform::MetadataItem* item = query.result(i);
    if (!item) continue;
    const std::string* location = textOf(*item, platform::MetadataQuery::kPath);
    if (!location) continue;
    const std::string path = FoldersPath::standardized(*location);
    std::string name;
    if (const auto* display = textOf(*item, platform::MetadataQuery::kDisplayName)) {
      name = *display;
    } else if (const auto* fsName = textOf(*item, platform::MetadataQuery::kFSName)) {
      name = *fsName;
    } else {
      name = FoldersPath::lastComponent(path);
    }
    if (!quickSearchScore(text, name)) continue;
    hits.push_back({name, path, hasFolderType(*item, path), 2});
  }
  query.enableUpdates();
  return hits;
}
