#pragma once

#include "platform/Image.h"

#include <string>

// The icon of the application installed under `bundleID`, 32 by 32 points; empty when no such
// application is installed.
platform::ImageRef quickSearchAppIcon(const std::string& bundleID);

// The workspace's icon of the application bundle (or any file) at `path`, 32 by 32 points.
platform::ImageRef quickSearchAppIconAtPath(const std::string& path);
// The same for any file; empty when the workspace has no icon for the path.
platform::ImageRef quickSearchFileIcon(const std::string& path);
// The system's folder icon, 32 by 32 points.
platform::ImageRef quickSearchFolderIcon();
