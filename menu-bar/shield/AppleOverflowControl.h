#pragma once

#include <optional>
#include <string>
#include <vector>

// How the system's overflow control is told apart from the other elements of a menu bar.
namespace AppleOverflowControl {

inline constexpr const char* kIdentifier = "menu-bar-overflow-indicator";
inline constexpr const char* kExpandedIdentifier = "menu-bar-overflow-indicator-expanded";
// The system's own status items carry identifiers with this start.
inline constexpr const char* kSystemItemPrefix = "com.apple.menuextra";

// A button that holds none of the system's own items and has no identifier or one of the
// control's two.
bool matches(const std::optional<std::string>& role, const std::optional<std::string>& identifier,
             const std::vector<std::string>& innerIdentifiers);
// Exactly one of the control's two identifiers.
bool isOwnIdentifier(const std::optional<std::string>& identifier);

}  // namespace AppleOverflowControl
