#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notes/NotePick.h"

enum class ClipboardTransform;

// The pure choices behind the feature panes of the settings window: pop-up lists and their
// fallbacks, the captions built from numbers, and the note picker's items.
namespace FeaturePaneLogic {

// The clipboard size caps offered, in megabytes (0 is no cap).
const std::vector<int>& clipboardSizeCaps();
std::string clipboardSizeTitle(int megabytes);
// The item to show for a stored cap; a value not offered shows the first item.
int clipboardSizeIndex(std::int64_t storedMegabytes);
// "Currently using 1.5 MB of stored history." with a full stop as the decimal sign.
std::string storageCaption(std::int64_t bytes);

// The transforms in groups of the settings pane, each group in case order.
std::vector<std::vector<ClipboardTransform>> transformGroups();
// A group's transforms in rows of at most three.
std::vector<std::vector<ClipboardTransform>> rowsOfThree(const std::vector<ClipboardTransform>& group);

// A snippet's text as its list row shows it: line feeds as spaces, trimmed, and cut to 42
// characters followed by "…".
std::string snippetPreview(const std::string& text);

// The pinned-note pop-up: its items after "Notes List", and the item to select.
struct PinItems {
  std::vector<std::string> titles;  // "Notes List" first
  std::vector<std::string> ids;     // index for index; item 0 has the empty id
  int selected = 0;
};
PinItems pinItems(std::vector<NotePick> picks, const std::optional<std::string>& pinnedID,
                  const std::optional<std::string>& pinnedTitle);

}  // namespace FeaturePaneLogic
