#include "clipboard/ClipboardHistoryStore.h"

std::optional<platform::Uuid> ClipboardHistoryStore::addSnippet(const std::string& text, platform::Date) {
  if (text.empty()) return std::nullopt;
  const auto id = platform::Uuid::random();
  snippets_.push_back(ClipboardSnippetSummary{id, text, std::nullopt});
  return id;
}

bool ClipboardHistoryStore::setKeyword(const std::optional<std::string>& keyword, const platform::Uuid& snippet) {
  for (auto& entry : snippets_) {
    if (!(entry.id == snippet)) continue;
    if (entry.keyword == keyword) return false;
    entry.keyword = keyword;
    return true;
  }
  return false;
}
