#include "menu-bar/DodiRerCensusHooks.h"

#include "menu-bar/DodiRerCoverItems.h"
#include "menu-bar/DodiRerManagerController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace {

constexpr const char* kSep = "\x01";

bool timedOut(platform::AXError error) { return error == platform::AXError::cannotComplete; }

std::optional<std::string> text(const platform::AXElement& element, const std::string& name) {
  const auto value = element.attribute(name);
  if (!value || !value->text()) return std::nullopt;
  return *value->text();
}

platform::Rect frameOf(const platform::AXElement& element) {
  platform::Rect frame;
  if (const auto position = element.attribute("AXPosition"); position && position->point()) frame.origin = *position->point();
  if (const auto size = element.attribute("AXSize"); size && size->size()) frame.size = *size->size();
  return frame;
}

long long wholeMinX(double minX) {
  const double rounded = std::round(minX);
  if (rounded >= 9.2e18) return 9'200'000'000'000'000'000LL;
  if (rounded <= -9.2e18) return -9'200'000'000'000'000'000LL;
  return static_cast<long long>(rounded);
}

}  // namespace

CensusCandidates dodiRerCandidatesTimed(pid_t pid, bool mac27, float messagingTimeout) {
  CensusCandidates out;
  platform::AXElement app = platform::AXElement::application(pid);
  if (mac27) app.setMessagingTimeout(messagingTimeout);
  const auto extras = app.attribute("AXExtrasDodiRer");
  if (!extras || !extras->element()) {
    out.timedOut = !extras && timedOut(extras.error());
    return out;
  }
  const auto children = extras->element()->attribute("AXChildren");
  if (!children) out.timedOut = timedOut(children.error());
  if (children) out.elements = children->elements().value_or(std::vector<platform::AXElement>{});
  if (!mac27) return out;
  const std::size_t direct = out.elements.size();
  for (std::size_t i = 0; i < direct; ++i) {
    const platform::AXElement child = out.elements[i];
    const auto actions = child.actionNames();
    if (!actions && timedOut(actions.error())) out.timedOut = true;
    if (actions && !actions->empty()) continue;
    const auto inner = child.attribute("AXChildren");
    if (!inner && timedOut(inner.error())) out.timedOut = true;
    if (!inner) continue;
    for (const auto& element : inner->elements().value_or(std::vector<platform::AXElement>{})) out.elements.push_back(element);
  }
  return out;
}

CensusAttributes censusItemAttributes(const platform::AXElement& element) {
  return {frameOf(element), text(element, "AXIdentifier"), text(element, "AXDescription"), text(element, "AXTitle"), false};
}

std::string dodiRerItemIdentity(const std::optional<std::string>& identifier, const std::string& bundleID,
                                const std::optional<std::string>& detail, double minX) {
  const std::string x = std::to_string(wholeMinX(minX));
  if (identifier && !identifier->empty()) return std::string("id") + kSep + *identifier + kSep + x;
  return std::string("bd") + kSep + bundleID + kSep + detail.value_or("") + kSep + x;
}

std::vector<std::string> censusUniquedKeys(const std::vector<std::pair<std::string, double>>& keys) {
  std::vector<std::string> result;
  for (const auto& [key, minX] : keys) result.push_back(key);
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a].second < keys[b].second; });
  std::map<std::string, int> counts;
  for (const std::size_t i : order) {
    const int n = ++counts[keys[i].first];
    if (n > 1) result[i] = keys[i].first + kSep + "#" + std::to_string(n);
  }
  return result;
}

std::optional<std::string> censusExecutablePath(const platform::RunningApplication&) { return std::nullopt; }

platform::ImageRef censusHostIcon(const platform::RunningApplication&) { return {}; }

std::optional<platform::ImageRef> censusApplicationIcon(const std::string&) { return std::nullopt; }

std::string censusDisplayName(const DodiRerManagerController& manager, const std::string& key,
                              const DodiRerRawReading& raw, bool multi) {
  if (const auto custom = manager.customNames.find(key); custom != manager.customNames.end() && !custom->second.empty()) {
    return custom->second;
  }
  return DodiRerCoverItems::barItemOwnerName(raw.bundleID, raw.appName, raw.detail, multi);
}

BarRowIcon censusRowIcon(const DodiRerManagerController&, const std::string&, const std::string&,
                         const DodiRerRawReading& raw) {
  if (raw.isSystem) return BarRowIcon::symbol("gearshape");
  return BarRowIcon::app(raw.appIcon);
}
