#pragma once

#include <optional>
#include <string>

// Whether a started or quit application can change the bar's items at all: a tool run from
// inside another application's bundle cannot.
namespace AppChangeFilter {

// Trailing slashes removed; "/" stays "/".
std::string normalized(std::string path);
bool canChangeBarItems(const std::optional<std::string>& bundlePath, const std::optional<std::string>& executablePath);

}  // namespace AppChangeFilter
