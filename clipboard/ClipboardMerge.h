#pragma once

#include <string>
#include <vector>

// Joining several copied texts into one.
namespace ClipboardMerge {
// Line breaks at both ends of each text go; blank texts are left out; the rest, with their
// inner and edge spaces, are joined in order by `separator`. Nothing kept gives "".
std::string mergedText(const std::vector<std::string>& texts, const std::string& separator);
}  // namespace ClipboardMerge
