#pragma once

#include <optional>
#include <string>

namespace sim {

// The folder that stands for the simulated disk's root: the system's folders live under it.
// Unset, it is "<home>/.system-root", so every test home has a root of its own.
std::string systemRoot();
void setSystemRoot(std::optional<std::string> folder);

// Writes an application bundle <systemFolder>/<name>.app under the root with an Info.plist
// holding the identifier and category when given (and an executable name); answers the
// bundle's local path, or none when it could not be written.
std::optional<std::string> installBundle(const std::string& systemFolder, const std::string& name,
                                         const std::optional<std::string>& identifier,
                                         const std::optional<std::string>& category = std::nullopt);

// A few applications for the executable: some in "/Applications", some in
// "/System/Applications" and its "Utilities", and Finder; and which of them open pictures,
// PDFs, web pages and folders.
void seedSampleApplications();

}  // namespace sim
