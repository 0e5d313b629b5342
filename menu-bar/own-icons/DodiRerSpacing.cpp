#include "menu-bar/own-icons/DodiRerSpacing.h"

#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Value.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace DodiRerSpacing {

namespace {

constexpr const char* kKey = "NSStatusItemSpacing";

// A stored number as a spacing; anything else, or a number that is not finite, is absent.
// Clamped while still a double, so a huge value cannot overflow the conversion.
std::optional<int> spacingFrom(const std::optional<platform::Value>& stored) {
  if (!stored) return std::nullopt;
  const std::optional<double> number = stored->doubleValue();
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return static_cast<int>(std::clamp(*number, double{kMinimum}, double{kMaximum}));
}

// Whether this host's preferences file on disk holds `spacing` now.
bool fileHolds(int spacing) {
  const std::string path = platform::Paths::join(platform::Paths::preferencesFolder(),
                                                 std::string(platform::Defaults::kGlobalCurrentHostDomain) + ".json");
  const auto text = platform::Files::read(path);
  if (!text) return false;
  const auto parsed = platform::Value::fromJson(*text);
  const auto* values = parsed ? parsed->as<platform::ValueDictionary>() : nullptr;
  if (!values) return false;
  const auto found = values->find(kKey);
  return found != values->end() && found->second.doubleValue() == static_cast<double>(spacing);
}

}  // namespace

int currentSpacing() {
  using platform::DefaultsHost;
  for (const DefaultsHost host : {DefaultsHost::currentHost, DefaultsHost::anyHost}) {
    if (const auto spacing = spacingFrom(platform::Defaults::globalValue(kKey, host))) return *spacing;
  }
  return kUnset;
}

bool apply(int spacing) {
  const int clamped = std::clamp(spacing, kMinimum, kMaximum);
  platform::Defaults::setGlobalValue(kKey, platform::Value(clamped), platform::DefaultsHost::currentHost);
  platform::Defaults::synchronize();
  // The store writes quietly; only the file itself tells whether the write went through.
  return fileHolds(clamped);
}

}  // namespace DodiRerSpacing
