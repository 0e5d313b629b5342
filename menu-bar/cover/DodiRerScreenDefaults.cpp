#include "menu-bar/cover/DodiRerScreenDefaults.h"

#include "platform/Defaults.h"

#include <utility>

namespace DodiRerScreenDefaults {

std::optional<platform::Value> entry(const char* key, const std::string& name) {
  const auto byScreen = platform::Defaults::standard().dictionary(key);
  if (!byScreen) return std::nullopt;
  const auto found = byScreen->find(name);
  if (found == byScreen->end()) return std::nullopt;
  return found->second;
}

void store(const char* key, const std::string& name, platform::Value value) {
  platform::Defaults& defaults = platform::Defaults::standard();
  platform::ValueDictionary byScreen = defaults.dictionary(key).value_or(platform::ValueDictionary{});
  byScreen[name] = std::move(value);
  defaults.set(key, byScreen);
}

}  // namespace DodiRerScreenDefaults
