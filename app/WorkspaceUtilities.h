#pragma once

#include <string>

// A small workspace operation shared by the features.
namespace WorkspaceUtilities {
// Opens an application bundle (a path or file URL whose last part ends in ".app", case and
// all) as an application, and anything else with its default handler. Nothing is awaited.
void openAppOrURL(const std::string& url);
}  // namespace WorkspaceUtilities
