#include "platform/Bundle.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <plist/plist.h>
#include <unistd.h>

namespace platform {
namespace {

std::optional<std::string> stringEntry(plist_t dict, const char* key) {
  plist_t node = plist_dict_get_item(dict, key);
  if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  char* text = nullptr;
  plist_get_string_val(node, &text);
  if (!text) return std::nullopt;
  std::string out(text);
  std::free(text);
  return out;
}

std::optional<Bundle> readBundle(const std::string& path) {
  auto contents = Files::read(Paths::join(path, "Contents/Info.plist"));
  if (!contents) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(contents->data(), static_cast<uint32_t>(contents->size()), &root);
  if (!root) return std::nullopt;
  std::optional<Bundle> bundle;
  if (plist_get_node_type(root) == PLIST_DICT) {
    bundle.emplace(path, stringEntry(root, "CFBundleIdentifier"), stringEntry(root, "CFBundleVersion"),
                   stringEntry(root, "CFBundleExecutable"));
  }
  plist_free(root);
  return bundle;
}

std::string executableFile() {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

Bundle discoverMain() {
  const std::string executable = executableFile();
  const std::string macOS = Files::parentFolder(executable);
  const std::string contents = Files::parentFolder(macOS);
  const std::string bundlePath = Files::parentFolder(contents);
  const bool insideBundle = macOS.ends_with("/Contents/MacOS") && bundlePath.ends_with(".app");
  if (insideBundle) {
    if (auto bundle = readBundle(bundlePath)) return *bundle;
  }
  return Bundle(macOS, std::nullopt, std::nullopt, std::nullopt);
}

std::mutex& mainMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<Bundle>& mainOverride() {
  static std::optional<Bundle> bundle;
  return bundle;
}

}  // namespace

const Bundle& Bundle::main() {
  std::lock_guard lock(mainMutex());
  if (mainOverride()) return *mainOverride();
  static const Bundle discovered = discoverMain();
  return discovered;
}

void Bundle::setMainForTesting(std::optional<Bundle> bundle) {
  std::lock_guard lock(mainMutex());
  mainOverride() = std::move(bundle);
}

std::optional<Bundle> Bundle::at(const std::string& path) { return readBundle(path); }

std::optional<std::string> Bundle::executablePath() const {
  if (!executable_) return std::nullopt;
  return Paths::join(path_, "Contents/MacOS/" + *executable_);
}

}  // namespace platform
