#include "platform/URLHandlers.h"
#include "platform/sim/SimURLHandlers.h"

#include <map>

namespace sim::URLHandlers {
namespace {

std::map<std::string, std::string>& handlers() {
  static std::map<std::string, std::string> table;
  return table;
}

bool& opensFail() {
  static bool fail = false;
  return fail;
}

}  // namespace

void setHandler(const std::string& scheme, std::optional<std::string> applicationPath) {
  if (applicationPath) handlers()[scheme] = *applicationPath;
  else handlers().erase(scheme);
}

void setOpensFail(bool fail) { opensFail() = fail; }
bool opensFailNow() { return opensFail(); }

void resetForTesting() {
  handlers().clear();
  opensFail() = false;
}

}  // namespace sim::URLHandlers

namespace platform::URLHandlers {

std::optional<std::string> defaultApplicationPath(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto& table = sim::URLHandlers::handlers();
  const auto found = table.find(url.substr(0, colon));
  if (found == table.end()) return std::nullopt;
  return found->second;
}

std::string displayName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace platform::URLHandlers
