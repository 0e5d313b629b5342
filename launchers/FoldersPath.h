#pragma once

#include <string>
#include <vector>

// Path arithmetic the Folders launcher compares folders by, without touching the disk.
namespace FoldersPath {

// The path without "." and ".." steps, doubled or final slashes, as a standardised file URL
// has it; "/" stays "/", a relative path is left as given.
std::string standardized(const std::string& path);
// The folder above `path` ("/" above "/a" and above "/"), of the standardised path.
std::string parent(const std::string& path);
// The last component of the standardised path ("/" for "/").
std::string lastComponent(const std::string& path);
// The components of the standardised path, without the leading "/".
std::vector<std::string> components(const std::string& path);

}  // namespace FoldersPath
