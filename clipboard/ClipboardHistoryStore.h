#pragma once

#include "clipboard/ClipboardSnippetSummary.h"
#include "platform/Time.h"
#include "platform/Uuid.h"

#include <optional>
#include <string>
#include <vector>

// The clipboard's snippets as the application shell reaches them.
// Placeholder: kept in memory until the clipboard store lands.
class ClipboardHistoryStore {
 public:
  std::vector<ClipboardSnippetSummary> snippetSummaries() const { return snippets_; }
  // The new snippet's identifier; none for an empty text.
  std::optional<platform::Uuid> addSnippet(const std::string& text, platform::Date at);
  // Whether the keyword changed; none clears it.
  bool setKeyword(const std::optional<std::string>& keyword, const platform::Uuid& snippet);

 private:
  std::vector<ClipboardSnippetSummary> snippets_;
};
