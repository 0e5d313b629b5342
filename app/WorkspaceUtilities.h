#pragma once

#include <string>

// Two small workspace operations shared by the features.
namespace WorkspaceUtilities {
// Opens an application bundle (a path or file URL whose last part ends in ".app", case and
// all) as an application, and anything else with its default handler. Nothing is awaited.
void openAppOrURL(const std::string& url);
// Takes the keyboard focus off a password field in the modal or key window, which ends the
// secure input a focused password field keeps on, before the program sends the user to
// another application; the field gets the focus back when the program is next activated,
// unless something else took it meanwhile. Main thread only.
void releaseSecureFieldFocus();
bool hasPendingRefocusForTesting();
void resetForTesting();
}  // namespace WorkspaceUtilities
