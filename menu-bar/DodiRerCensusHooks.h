#pragma once

#include "menu-bar/BarRowIcon.h"
#include "menu-bar/DodiRerBarItem.h"
#include "platform/Image.h"
#include "platform/Workspace.h"

#include <optional>
#include <string>

class DodiRerManagerController;

// What the census takes from the naming code and the workspace, in one place.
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
