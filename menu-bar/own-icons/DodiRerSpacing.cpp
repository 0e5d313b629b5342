#include "menu-bar/own-icons/DodiRerSpacing.h"

#include "platform/Defaults.h"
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
  return platform::Defaults::suite(platform::Defaults::kGlobalCurrentHostDomain).synchronizeDomain();
}

}  // namespace DodiRerSpacing
