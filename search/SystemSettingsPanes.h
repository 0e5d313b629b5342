#pragma once

#include <string>
#include <string_view>
#include <vector>

// One System Settings pane that quick search can open.
struct SystemSettingsPane {
  std::string title;
  // Further words the pane is found by, all lower case.
  std::vector<std::string> keywords;
  // "x-apple.systempreferences:" followed by the pane's identifier.
  std::string urlString;
  // The extension bundle whose icon stands for the pane; empty when the icon is drawn from
  // `symbol` instead.
  std::string iconBundlePath;
  std::string symbol;

  friend bool operator==(const SystemSettingsPane&, const SystemSettingsPane&) = default;
};

// The fixed catalogue of 23 panes; its order breaks ties between equal scores.
const std::vector<SystemSettingsPane>& systemSettingsPanes();

// The panes whose title or a keyword matches the query, best first (the best of the pane's
// scores, then position in `panes`). A query of only spaces and tabs gives every pane. The
// catalogue's titles and keywords are folded once, on first use; any other list on each call.
std::vector<SystemSettingsPane> systemSettingsPaneMatches(std::string_view query, const std::vector<SystemSettingsPane>& panes);
