#pragma once

#include <optional>
#include <string>

// An application the system runs from a randomised, read-only copy.
namespace AppTranslocation {
// The original location of the translocated bundle at `path`, or nothing.
std::optional<std::string> originalURL(const std::string& path);
}  // namespace AppTranslocation

// The modal offer to move the program into /Applications.
namespace AppTranslocationAlert {
inline constexpr const char* kMessage = "Move Quorvel to Your Applications Folder";
inline constexpr const char* kInformative =
    "Quorvel is running from a temporary, read-only location, so it can't keep itself up to date.\n\n"
    "To fix this: quit Quorvel, drag it into your Applications folder (there's an Applications shortcut in the "
    "Quorvel disk image), then open Quorvel from Applications.";
inline constexpr const char* kContinueButton = "Continue Anyway";
inline constexpr const char* kQuitButton = "Quit Quorvel";

// True when the user chose to quit.
bool present();
}  // namespace AppTranslocationAlert
