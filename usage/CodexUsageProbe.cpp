#include "usage/CodexUsageProbe.h"

#include "app/UnicodeText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "usage/CodexMath.h"
#include "usage/ISOParser.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace usage {
namespace {

bool isRolloutLog(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  return name.starts_with("rollout-") && name.ends_with(".jsonl");
}

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = std::min(text.find('\n', start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::optional<CodexUsage> readingOf(const std::string& path, const ISOParser& iso) {
  auto tail = platform::Files::readTail(path, CodexUsageProbe::kTailBytes);
  if (!tail || tail->bytes.empty()) return std::nullopt;
  std::string_view data = tail->bytes;
  // The first line of a cut file is only the end of a line.
  if (tail->offset > 0) {
    if (const auto feed = data.find('\n'); feed != std::string_view::npos) data.remove_prefix(feed + 1);
  }
  if (!UnicodeText::isValidUtf8(data)) return std::nullopt;
  return CodexMath::latestCodexUsage(nonEmptyLines(data), iso);
}

}  // namespace

std::optional<CodexUsageProbe::Reading> CodexUsageProbe::read() {
  const std::string folder = platform::Paths::join(platform::Paths::home(), ".codex/sessions");
  auto files = platform::Files::walkFiles(folder);
  if (!files) return std::nullopt;
  std::erase_if(*files, [](const platform::Files::WalkedFile& file) { return !isRolloutLog(file.path); });
  std::stable_sort(files->begin(), files->end(),
                   [](const auto& a, const auto& b) { return a.modified > b.modified; });
  if (files->size() > kNewestFiles) files->resize(kNewestFiles);
  const ISOParser iso;
  for (const auto& file : *files) {
    if (auto usage = readingOf(file.path, iso)) return Reading{std::move(*usage), file.modified};
  }
  return std::nullopt;
}

}  // namespace usage
