/*
 * Ranks hide notices, words the placement warning and tests where a button stands, all from the
 * arguments alone and without stored state. The warning relies on listPhrase to join its names.
 */
#include "launch/notices/HideNoticeLogic.h"

#include "menu-bar/manager/HideNotice.h"

namespace HideNoticeLogic {

int holdRank(const HideNotice& notice) {
  using Kind = HideNotice::Kind;
  // Without a default case the compiler can warn when a new kind has no rank. The return after the
  // switch covers values outside the enumerators.
  switch (notice.kind) {
    case Kind::coverRefused:
    case Kind::launchRestoreGaveUp:
    case Kind::overflowShieldGaveUp:
    case Kind::photoHideNeedsGrant: return 3;
    case Kind::tightOffKeptPacked:
    case Kind::overflowShieldNeedsGrant: return 2;
    case Kind::tightRefused: return 1;
  }
  return 1;
}

bool opensScreenRecording(const HideNotice& notice) {
  return hideNoticeAction(notice) == HideNoticeAction::openScreenRecordingSettings;
}

std::string listPhrase(const std::vector<std::string>& items) {
  if (items.empty()) return {};
  std::string phrase = items.front();
  for (std::size_t i = 1; i < items.size(); ++i) {
    // With three items, i = 1 adds the comma and i = 2, the last index, adds the "and".
    phrase += i + 1 == items.size() ? " and " : ", ";
    phrase += items[i];
  }
  return phrase;
}

std::string placementWarningText(const std::vector<std::string>& labelsLeftOfSeparator) {
  if (labelsLeftOfSeparator.empty()) {
    return "Hiding icons now would cover Quorvel's own icons. ⌘-drag other apps' icons to the left of the │ (keep "
           "Quorvel's icons on its right), then use “Hide Icons Left Of │” again.";
  }
  std::vector<std::string> names;
  names.reserve(labelsLeftOfSeparator.size());
  for (const std::string& label : labelsLeftOfSeparator) {
    // The names follow a possessive in the sentence, so "the chevron" has to become "chevron"; 4
    // is the length of "the " with its space.
    names.push_back(label.starts_with("the ") ? label.substr(4) : label);
  }
  const bool one = names.size() == 1;
  return "Hiding icons now would tuck away Quorvel's " + listPhrase(names) + ", which " + (one ? "is" : "are") +
         " left of the │. ⌘-drag " + (one ? "it" : "them") +
         " to the RIGHT of the │ (keep every Quorvel icon on the right), then use “Hide Icons Left Of │” again.";
}

bool frameSettled(const platform::Rect& buttonOnScreen, const platform::Rect& screenFrame) {
  if (buttonOnScreen.isEmpty()) return false;
  // The y axis points up: with the screen's top at 900, a top edge at 860 passes and one at 859
  // does not.
  return buttonOnScreen.maxY() >= screenFrame.maxY() - kSettledTopSlack;
}

}  // namespace HideNoticeLogic
