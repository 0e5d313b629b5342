#pragma once

#include "launchers/FoldersRecursiveSearch.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
class MetadataQuery;
}

// The file-name pattern of a home-folder search: "*text*" with the text's backslashes, "*" and
// "?" escaped so they match literally; none for a blank text.
std::optional<std::string> foldersSpotlightNamePattern(const std::string& text);

// The hits of the first 200 results of `query` whose shown name `text` scores against, in the
// query's order; live updates wait while they are read.
std::vector<FoldersSearchHit> foldersGlobalHits(platform::MetadataQuery& query, const std::string& text);
