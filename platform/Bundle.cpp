/*
 * Reads application bundles from disk and finds the one the program runs from. Bundle::at and the
 * search for the running program share readBundle; the search walks up from the executable's path
 * and its result is kept for the life of the process. A test's override comes before that result,
 * and one mutex guards both.
 */
#include "platform/Bundle.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"

#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

std::optional<std::string> stringEntry(const ValueDictionary& info, const char* key) {
  const auto found = info.find(key);
  if (found == info.end()) return std::nullopt;
  return found->second.stringValue();
}

// Gives nothing when the file can't be read or parsed, or its root is not a dictionary. A missing
// identifier, version or executable still gives a bundle, with that field empty.
std::optional<Bundle> readBundle(const std::string& path) {
  auto contents = Files::read(Paths::join(path, "Contents/Info.plist"), PropertyList::kMaxBytes);
  if (!contents) return std::nullopt;
  auto root = PropertyList::parse(*contents);
  if (!root) return std::nullopt;
  const auto* info = root->as<ValueDictionary>();
  if (!info) return std::nullopt;
  std::map<std::string, std::string> strings;
  for (const auto& [key, value] : *info) {
    if (auto text = value.stringValue()) strings.emplace(key, std::move(*text));
  }
  return Bundle(path, stringEntry(*info, "CFBundleIdentifier"), stringEntry(*info, "CFBundleVersion"),
                stringEntry(*info, "CFBundleExecutable"), std::move(strings));
}

std::string executableFile() {
  char buffer[4096];
  // readlink writes no terminating NUL, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

Bundle discoverMain() {
  const std::string executable = executableFile();
  const std::string macOS = Files::parentFolder(executable);
  const std::string contents = Files::parentFolder(macOS);
  const std::string bundlePath = Files::parentFolder(contents);
  // For /opt/A.app/Contents/MacOS/a the three steps up end at /opt/A.app, and both tests hold.
  const bool insideBundle = macOS.ends_with("/Contents/MacOS") && bundlePath.ends_with(".app");
  if (insideBundle) {
    if (auto bundle = readBundle(bundlePath)) return *bundle;
  }
  // Also reached when the folders look like a bundle but its Info.plist can't be used.
  return Bundle(macOS, std::nullopt, std::nullopt, std::nullopt);
}

std::mutex& mainMutex() {
  static std::mutex mutex;
  return mutex;
}

// Callers hold mainMutex() while they use this.
std::optional<Bundle>& mainOverride() {
  static std::optional<Bundle> bundle;
  return bundle;
}

}  // namespace

const Bundle& Bundle::main() {
  std::lock_guard lock(mainMutex());
  if (mainOverride()) return *mainOverride();
  // Runs on the first call that finds no override, so a test that sets one beforehand avoids the
  // search.
  static const Bundle discovered = discoverMain();
  return discovered;
}

void Bundle::setMainForTesting(std::optional<Bundle> bundle) {
  std::lock_guard lock(mainMutex());
  mainOverride() = std::move(bundle);
}

std::optional<Bundle> Bundle::at(const std::string& path) { return readBundle(path); }

std::optional<std::string> Bundle::infoString(const std::string& key) const {
  const auto found = infoStrings_.find(key);
  if (found == infoStrings_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Bundle::executablePath() const {
  if (!executable_) return std::nullopt;
  return Paths::join(path_, "Contents/MacOS/" + *executable_);
}

}  // namespace platform
