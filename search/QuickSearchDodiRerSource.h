#pragma once

#include "platform/Accessibility.h"

#include <optional>
#include <string>
#include <vector>

// Other applications' menu-bar items as quick search results: read through Accessibility,
// titled for display, and found again by their detail when the user picks one. Everything an
// item answers is another process's word: wrong types count as missing.

// One usable item as read from its application's extras bar.
struct DodiRerRawItem {
  std::string bundleID;
  // The localized name, or the bundle identifier when there is none.
  std::string appName;
  // The description when not empty, else the title when not empty.
  std::optional<std::string> detail;
  bool isSystem = false;
  // Its left edge is off the left of the main display.
  bool hidden = false;
  friend bool operator==(const DodiRerRawItem&, const DodiRerRawItem&) = default;
};

// What quick search shows and activates; the detail, not the title, finds the item again.
struct DodiRerSearchCandidate {
  std::string title;
  std::string bundleID;
  std::optional<std::string> detail;
  bool hidden = false;
  friend bool operator==(const DodiRerSearchCandidate&, const DodiRerSearchCandidate&) = default;
};

// The usable items of every other running application, in running order then item order;
// empty while the program is not trusted for Accessibility.
std::vector<DodiRerSearchCandidate> enumerateDodiRerItems();

// Drops repeated (application, detail) pairs and gives each item its display title.
std::vector<DodiRerSearchCandidate> dodiRerSearchCandidates(const std::vector<DodiRerRawItem>& items);

// The live item to press for a candidate: the first with that detail (canonically equivalent
// texts being equal; none wants the first without one), else the first pressable one.
std::optional<platform::AXElement> resolveDodiRerTarget(const std::string& bundleID, const std::optional<std::string>& detail);
