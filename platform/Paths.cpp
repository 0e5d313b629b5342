#include "platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::mutex& homeMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& storedHome() {
  static std::string home;
  return home;
}

std::string homeFromEnvironment() {
  if (const char* own = std::getenv("QUORVEL_HOME"); own && *own) return own;
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return "/";
}

// A folder that only this user can reach, not a link planted by someone else.
bool isPrivateFolder(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

}  // namespace

std::string Paths::home() {
  std::lock_guard lock(homeMutex());
  if (storedHome().empty()) storedHome() = homeFromEnvironment();
  return storedHome();
}

void Paths::setHomeForTesting(const std::string& home) {
  std::lock_guard lock(homeMutex());
  storedHome() = home;
}

void Paths::resetHomeFromEnvironment() {
  std::lock_guard lock(homeMutex());
  storedHome() = homeFromEnvironment();
}

std::string Paths::join(const std::string& folder, const std::string& component) {
  if (folder.empty()) return component;
  if (folder.back() == '/') return folder + component;
  return folder + "/" + component;
}

std::string Paths::preferencesFolder() { return join(home(), "Library/Preferences"); }
std::string Paths::dataFolder() { return join(home(), "Library/Application Support/Tarnfold"); }
std::string Paths::diagnosticsFolder() { return join(home(), "Library/Logs/Quorvel-diag"); }

std::string Paths::firstPrivateFolder(const std::vector<std::string>& given, const std::vector<std::string>& ours) {
  for (const auto& folder : given) {
    if (!folder.empty() && isPrivateFolder(folder)) return folder;
  }
  for (const auto& folder : ours) {
    mkdir(folder.c_str(), 0700);
    if (isPrivateFolder(folder)) return folder;
  }
  return {};
}

std::string Paths::temporaryFolder() {
  std::vector<std::string> given;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    if (const char* value = std::getenv(name); value && *value) given.emplace_back(value);
  }
  // When someone else holds the name under /tmp, a folder in our own home.
  return firstPrivateFolder(given, {"/tmp/quorvel-" + std::to_string(getuid()), join(home(), ".quorvel-tmp")});
}

}  // namespace platform
