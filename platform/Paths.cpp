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

std::string Paths::temporaryFolder() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    if (const char* value = std::getenv(name); value && *value && isPrivateFolder(value)) return value;
  }
  const std::string own = "/tmp/quorvel-" + std::to_string(getuid());
  mkdir(own.c_str(), 0700);
  if (isPrivateFolder(own)) return own;
  // Someone else owns that name: fall back to a folder in our own home.
  const std::string fallback = join(home(), ".quorvel-tmp");
  mkdir(fallback.c_str(), 0700);
  return fallback;
}

}  // namespace platform
