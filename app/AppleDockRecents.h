#pragma once

// Keeps the program out of the Dock's and the system's recent-applications lists; called
// whenever the program turns into a regular application to show a window.
namespace AppleDockRecents {
void keepOut();
}  // namespace AppleDockRecents
