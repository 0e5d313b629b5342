#include "search/QuickSearchDodiRerSource.h"

#include "app/UnicodeText.h"
#include "platform/ProcessInfo.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr double kMaxTop = 80;
constexpr const char* kPress = "AXPress";
constexpr const char* kJoiner = " - ";

std::optional<std::string> axString(const platform::AXElement& element, const std::string& name) {
  const auto value = element.attribute(name);
  if (!value) return std::nullopt;
  if (const std::string* text = value->text()) return *text;
  return std::nullopt;
}

std::optional<std::string> itemDetail(const platform::AXElement& element) {
  for (const char* name : {"AXDescription", "AXTitle"}) {
    if (auto text = axString(element, name); text && !text->empty()) return text;
  }
  return std::nullopt;
}

platform::Rect axFrame(const platform::AXElement& element) {
  platform::Point origin{0, 0};
  platform::Size size{0, 0};
  if (const auto value = element.attribute("AXPosition")) origin = value->point().value_or(origin);
  if (const auto value = element.attribute("AXSize")) size = value->size().value_or(size);
  return platform::Rect{origin, size};
}

bool offersPress(const platform::AXElement& element) {
  const auto actions = element.actionNames();
  return actions && std::find(actions->begin(), actions->end(), kPress) != actions->end();
}

// The children of an application's extras bar; none when any step fails.
std::optional<std::vector<platform::AXElement>> extrasChildren(pid_t pid) {
  const auto bar = platform::AXElement::application(pid).attribute("AXExtrasDodiRer");
  if (!bar || !bar->element()) return std::nullopt;
  const auto children = bar->element()->attribute("AXChildren");
  if (!children) return std::nullopt;
  return children->elements();
}

bool isSystemItem(const std::string& bundleID, const std::optional<std::string>& identifier) {
  if (bundleID == "com.apple.controlcenter" || bundleID == "com.apple.systemuiserver") return true;
  return identifier && identifier->starts_with("com.apple.menuextra");
}

}  // namespace

std::vector<DodiRerSearchCandidate> enumerateDodiRerItems() {
  if (!platform::Accessibility::isProcessTrusted()) return {};
  const pid_t own = platform::ProcessInfo::processIdentifier();
  std::vector<DodiRerRawItem> raw;
  for (const auto& app : platform::Workspace::runningApplications()) {
    if (app.processIdentifier < 1 || app.processIdentifier == own || !app.bundleIdentifier) continue;
    const auto children = extrasChildren(app.processIdentifier);
    if (!children) continue;
    const std::string& bundleID = *app.bundleIdentifier;
    const std::string appName = app.localizedName.empty() ? bundleID : app.localizedName;
    for (const auto& child : *children) {
      if (!offersPress(child)) continue;
      const platform::Rect frame = axFrame(child);
      // A top that is not a number fails this test too.
      if (frame.width() < 1 || frame.height() < 1 || !(frame.minY() <= kMaxTop)) continue;
      raw.push_back(DodiRerRawItem{bundleID, appName, itemDetail(child),
                                   isSystemItem(bundleID, axString(child, "AXIdentifier")), frame.minX() < 0});
    }
  }
  return dodiRerSearchCandidates(raw);
}

std::vector<DodiRerSearchCandidate> dodiRerSearchCandidates(const std::vector<DodiRerRawItem>& items) {
  std::set<std::string> seen;
  std::vector<const DodiRerRawItem*> kept;
  std::map<std::string, int> perApp;
  for (const auto& item : items) {
    // Canonically equivalent texts are the same key.
    if (!seen.insert(UnicodeText::nfc(item.bundleID + '\x01' + item.detail.value_or(""))).second) continue;
    kept.push_back(&item);
    ++perApp[item.bundleID];
  }
  std::vector<DodiRerSearchCandidate> out;
  out.reserve(kept.size());
  for (const DodiRerRawItem* item : kept) {
    const bool hasDetail = item->detail && !item->detail->empty();
    std::string title = item->appName;
    if (item->isSystem && hasDetail) {
      title = *item->detail;
    } else if (perApp[item->bundleID] >= 2 && hasDetail) {
      title = item->appName + kJoiner + *item->detail;
    }
    out.push_back(DodiRerSearchCandidate{std::move(title), item->bundleID, item->detail, item->hidden});
  }
  return out;
}

std::optional<platform::AXElement> resolveDodiRerTarget(const std::string& bundleID, const std::optional<std::string>& detail) {
  const auto apps = platform::Workspace::runningApplications(bundleID);
  if (apps.empty()) return std::nullopt;
  const auto children = extrasChildren(apps.front().processIdentifier);
  if (!children || children->empty()) return std::nullopt;
  const std::optional<std::string> wanted = detail ? std::optional(UnicodeText::nfc(*detail)) : std::nullopt;
  for (const auto& child : *children) {
    const auto own = itemDetail(child);
    if (!wanted && !own) return child;
    if (wanted && own && UnicodeText::nfc(*own) == *wanted) return child;
  }
  for (const auto& child : *children) {
    if (offersPress(child)) return child;
  }
  return std::nullopt;
}
