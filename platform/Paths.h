#pragma once

#include <string>
#include <vector>

namespace platform {

// The user's home and the folders the program keeps under it. The home comes from
// QUORVEL_HOME, else HOME; tests inject a temporary one.
namespace Paths {
std::string home();
void setHomeForTesting(const std::string& home);
// Re-reads QUORVEL_HOME and HOME (after the executable's --home has set one).
void resetHomeFromEnvironment();

std::string preferencesFolder();  // <home>/Library/Preferences
std::string dataFolder();         // <home>/Library/Application Support/Tarnfold
std::string diagnosticsFolder();  // <home>/Library/Logs/Quorvel-diag
// A per-user folder for temporary files: XDG_RUNTIME_DIR or TMPDIR when they are private
// to this user, otherwise a 0700 folder of our own under /tmp, else <home>/.quorvel-tmp.
// Empty when none of them is private (someone else's, open to others, or a link).
std::string temporaryFolder();
// The first of `given` that is private to this user (a folder of ours, no access for others,
// not a symbolic link), else the first of `ours` that is, each created 0700 when missing.
// Empty when none is.
std::string firstPrivateFolder(const std::vector<std::string>& given, const std::vector<std::string>& ours);

std::string join(const std::string& folder, const std::string& component);
}  // namespace Paths

}  // namespace platform
