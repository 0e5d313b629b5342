#include "settings/FeaturePaneLogic.h"

#include <algorithm>
#include <cstdio>

#include "app/RawValue.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "clipboard/ClipboardTransform.h"

namespace FeaturePaneLogic {

const std::vector<int>& clipboardSizeCaps() {
  static const std::vector<int> caps = {0, 100, 250, 500, 1024};
  return caps;
}

std::string clipboardSizeTitle(int megabytes) {
  if (megabytes == 0) return "No Limit";
  if (megabytes >= 1024) return "1 GB";
  return std::to_string(megabytes) + " MB";
}

int clipboardSizeIndex(std::int64_t storedMegabytes) {
  const auto& caps = clipboardSizeCaps();
  const auto found = std::find(caps.begin(), caps.end(), storedMegabytes);
  return found == caps.end() ? 0 : static_cast<int>(found - caps.begin());
}

std::string storageCaption(std::int64_t bytes) {
  // Formatted by hand so the decimal sign never follows the locale.
  const double megabytes = static_cast<double>(std::max<std::int64_t>(bytes, 0)) / 1048576.0;
  const auto tenths = static_cast<std::int64_t>(megabytes * 10 + 0.5);
  return "Currently using " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
         " MB of stored history.";
}

std::vector<std::vector<ClipboardTransform>> transformGroups() {
  // Group boundaries by position in case order; later cases join the last group.
  static constexpr int kGroupStarts[] = {0, 4, 9, 15, 18, 20, 22, 25, 27};
  constexpr int kGroups = static_cast<int>(std::size(kGroupStarts));
  std::vector<std::vector<ClipboardTransform>> groups(kGroups);
  int position = 0;
  for (const ClipboardTransform transform : allCases<ClipboardTransform>()) {
    int group = kGroups - 1;
    while (group > 0 && position < kGroupStarts[group]) --group;
    groups[static_cast<std::size_t>(group)].push_back(transform);
    ++position;
  }
  return groups;
}

std::vector<std::vector<ClipboardTransform>> rowsOfThree(const std::vector<ClipboardTransform>& group) {
  std::vector<std::vector<ClipboardTransform>> rows;
  for (std::size_t i = 0; i < group.size(); i += 3) {
    rows.emplace_back(group.begin() + static_cast<std::ptrdiff_t>(i),
                      group.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, group.size())));
  }
  return rows;
}

std::string snippetPreview(const std::string& text) {
  constexpr std::size_t kPreviewLength = 42;
  std::string flat = text;
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  flat = TextTrim::whitespaceAndNewlines(flat);
  // Counted in user-perceived characters, so a flag or an accented letter is one and a cut
  // never splits one.
  if (UnicodeText::characterCount(flat) <= kPreviewLength) return flat;
  return UnicodeText::characterPrefix(flat, kPreviewLength) + "…";
}

PinItems pinItems(std::vector<NotePick> picks, const std::optional<std::string>& pinnedID,
                  const std::optional<std::string>& pinnedTitle) {
  const bool pinned = pinnedID && !pinnedID->empty();
  if (pinned && std::none_of(picks.begin(), picks.end(), [&](const NotePick& pick) { return pick.id == *pinnedID; })) {
    // Keeps the pinned note in view while the list loads or after it left the list.
    const std::string title = pinnedTitle && !pinnedTitle->empty() ? *pinnedTitle : "Pinned Note";
    picks.insert(picks.begin(), NotePick{*pinnedID, title});
  }
  PinItems items;
  items.titles.push_back("Notes List");
  items.ids.emplace_back();
  for (const auto& pick : picks) {
    items.titles.push_back(pick.title.empty() ? "New Note" : pick.title);
    items.ids.push_back(pick.id);
  }
  if (pinned) {
    const auto found = std::find(items.ids.begin() + 1, items.ids.end(), *pinnedID);
    if (found != items.ids.end()) items.selected = static_cast<int>(found - items.ids.begin());
  }
  return items;
}

}  // namespace FeaturePaneLogic
