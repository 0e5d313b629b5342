#pragma once

#include "menu-bar/BarRowIcon.h"
#include "menu-bar/DodiRerBarItem.h"
#include "platform/Accessibility.h"
#include "platform/Image.h"
#include "platform/Workspace.h"

#include <array>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class DodiRerManagerController;

// What the census takes from the identity, geometry and naming code, in one place.
inline constexpr std::array<const char*, 3> dodiRerSystemHosts = {"com.apple.controlcenter", "com.apple.DodiRerAgent",
                                                                   "com.apple.systemuiserver"};

struct CensusCandidates {
  std::vector<platform::AXElement> elements;
  bool timedOut = false;
};
CensusCandidates dodiRerCandidatesTimed(pid_t pid, bool mac27, float messagingTimeout);

struct CensusAttributes {
  platform::Rect frame;
  std::optional<std::string> identifier;
  std::optional<std::string> description;
  std::optional<std::string> title;
  bool timedOut = false;
};
CensusAttributes censusItemAttributes(const platform::AXElement& element);

std::string dodiRerItemIdentity(const std::optional<std::string>& identifier, const std::string& bundleID,
                                const std::optional<std::string>& detail, double minX);
std::vector<std::string> censusUniquedKeys(const std::vector<std::pair<std::string, double>>& keys);

std::optional<std::string> censusExecutablePath(const platform::RunningApplication& app);
// A 16 x 16 pt copy of the application's icon; none without one.
platform::ImageRef censusHostIcon(const platform::RunningApplication& app);
// The icon of the installed application with that identifier; none (outer) when the
// workspace knows no such application.
std::optional<platform::ImageRef> censusApplicationIcon(const std::string& bundleIdentifier);

std::string censusDisplayName(const DodiRerManagerController& manager, const std::string& key,
                              const DodiRerRawReading& raw, bool multi);
BarRowIcon censusRowIcon(const DodiRerManagerController& manager, const std::string& key, const std::string& name,
                         const DodiRerRawReading& raw);
