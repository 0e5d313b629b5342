#include "menu-bar/census/BarCensus.h"

#include "app/DodiRerDiag.h"
#include "app/TextCase.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/census/DodiRerItemIdentity.h"
#include "menu-bar/census/DodiRerItemNames.h"
#include "menu-bar/census/DodiRerResolution.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/shield/AppleOverflowControl.h"
#include "platform/Accessibility.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr platform::TimeInterval kMessagingTimeout = 1.0;
constexpr double kSlowEmptyMs = 200;
constexpr double kWalkLineMs = 150;
constexpr double kTopmostItemTop = 80;
constexpr int kPlanWalks = 3;
constexpr platform::TimeInterval kPlanWalkPause = 0.3;
constexpr const char* kAgentBundleID = "com.apple.DodiRerAgent";
constexpr const char* kShortcutsBundleID = "com.apple.shortcuts";

// Milliseconds as the log writes them: the fraction dropped, far values held at the ends.
long long wholeMs(double ms) {
  if (!(ms > 0)) return 0;
  if (ms >= static_cast<double>(std::numeric_limits<long long>::max())) return std::numeric_limits<long long>::max();
  return static_cast<long long>(ms);
}

// Elapsed milliseconds, to the microsecond: clocks tick far finer, and a sum of virtual
// waits should not land a hair under a whole number.
double elapsedMs(double seconds) { return std::round(seconds * 1e6) / 1e3; }

bool isSystemHost(const std::string& bundleID) {
  return std::ranges::find(dodiRerSystemHosts, bundleID) != dodiRerSystemHosts.end();
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

std::optional<std::string> bundleIdentifierOf(const platform::RunningApplication& app) {
  return nonEmpty(app.bundleIdentifier);
}

std::optional<std::string> localizedNameOf(const platform::RunningApplication& app) {
  return app.localizedName.empty() ? std::nullopt : std::optional(app.localizedName);
}

// Listed items are at least 1 pt each way and start in the top band of the bar. Non-finite
// answers never pass, so no identity is built from them.
bool passesFrameTest(const platform::Rect& frame) {
  const bool finite = std::isfinite(frame.minX()) && std::isfinite(frame.minY()) && std::isfinite(frame.width()) &&
                      std::isfinite(frame.height());
  return finite && frame.width() >= 1 && frame.height() >= 1 && frame.minY() <= kTopmostItemTop;
}

bool offers(const std::vector<std::string>& actions, const char* action) {
  return std::ranges::find(actions, action) != actions.end();
}

// One host's walk, as iteration `index` of the concurrent loop.
void walkOneHost(AXHostWalk& walk, std::size_t index, pid_t pid, bool mac27) {
  if (pid < 1) return;
  const platform::TimeInterval started = platform::Clock::uptime();
  AXHostWalk::Slot slot;
  const auto candidates = dodiRerCandidatesTimed(pid, mac27, kMessagingTimeout);
  slot.timedOut = candidates.timedOut;
  for (const platform::AXElement& element : candidates.elements) {
    const auto actions = element.actionNames();
    if (!actions && actions.error() == platform::AXError::cannotComplete) slot.timedOut = true;
    const std::vector<std::string> names = actions ? *actions : std::vector<std::string>{};
    if (!offers(names, "AXPress") && !(mac27 && offers(names, "AXShowMenu"))) continue;
    const auto read = DodiRerBarGeometry::axItemAttributes(element);
    if (read.timedOut) slot.timedOut = true;
    if (AppleOverflowControl::isOwnIdentifier(read.identifier)) {
      slot.arrow = true;
      continue;
    }
    if (!passesFrameTest(read.frame)) continue;
    slot.items.push_back({read.identifier, read.description, read.title, read.frame});
  }
  slot.ms = elapsedMs(platform::Clock::uptime() - started);
  walk.store(index, std::move(slot));
}

// The Shortcuts application's icon stands in for the agent's shortcut items.
platform::ImageRef shortcutsIcon(const platform::ImageRef& hostIcon) {
  const auto location = platform::Workspace::urlForApplication(kShortcutsBundleID);
  if (!location) return hostIcon;
  return DodiRerItemNames::iconSized16(platform::Workspace::iconForFile(*location));
}

std::vector<pid_t> askedPids(const std::vector<BarCensus::HostEntry>& hosts) {
  std::vector<pid_t> pids;
  pids.reserve(hosts.size());
  for (const auto& host : hosts) pids.push_back(host.bundleID ? host.pid : 0);
  return pids;
}

}  // namespace

BarCensus::BarCensus(Needs needs) : needs_(std::move(needs)) {}

BarCensus::~BarCensus() {
  if (walkForPlanWait_) walkForPlanWait_->cancel();
}

void BarCensus::resetForTesting() {
  hostsWithItems_.clear();
  slowEmptyPIDs_.clear();
  hostsGivenUp_.clear();
}

void BarCensus::prewarmHostClassification(bool mac27) {
  if (!mac27) return;
  std::vector<pid_t> pids;
  for (const auto& app : platform::Workspace::runningApplications()) {
    if (hostsWithItems_.contains(app.processIdentifier)) continue;
    if (isSystemHost(app.bundleIdentifier.value_or(""))) continue;
    pids.push_back(app.processIdentifier);
  }
  const pid_t own = platform::ProcessInfo::processIdentifier();
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [pids = std::move(pids), own] {
    std::set<pid_t> slowEmpty;
    for (const pid_t pid : pids) {
      if (pid <= 0 || pid == own) continue;
      const platform::TimeInterval started = platform::Clock::uptime();
      const auto candidates = dodiRerCandidatesTimed(pid, true, kMessagingTimeout);
      if (candidates.elements.empty() && elapsedMs(platform::Clock::uptime() - started) >= kSlowEmptyMs) {
        slowEmpty.insert(pid);
      }
    }
    platform::MainQueue::async(
        [slowEmpty = std::move(slowEmpty)] { slowEmptyPIDs_.insert(slowEmpty.begin(), slowEmpty.end()); });
  });
}

std::vector<BarCensus::HostEntry> BarCensus::walkHosts() const {
  const bool mac27 = needs_.mac27();
  std::vector<HostEntry> hosts;
  for (auto& app : platform::Workspace::runningApplications()) {
    const pid_t pid = app.processIdentifier;
    if (pid < 1 || pid == needs_.ownPID) continue;
    if (mac27 && slowEmptyPIDs_.contains(pid)) continue;
    std::optional<std::string> bundleID = bundleIdentifierOf(app);
    if (!bundleID && mac27) {
      bundleID = DodiRerIconOwners::executableOwnerKey(app);
    }
    hosts.push_back({std::move(app), pid, std::move(bundleID)});
  }
  return hosts;
}

AXHostWalk BarCensus::walk(const std::vector<pid_t>& pids, bool mac27) {
  AXHostWalk found(pids.size());
  platform::BackgroundQueue::concurrentForEach(
      pids.size(), [&](std::size_t index) { walkOneHost(found, index, pids[index], mac27); });
  return found;
}

void BarCensus::refreshCache() {
  if (!platform::Accessibility::isProcessTrusted()) {
    needs_.cache.clear();
    return;
  }
  const platform::Date started = platform::Clock::now();
  const auto hosts = walkHosts();
  const AXHostWalk found = walk(askedPids(hosts), needs_.mac27());
  (void)assembleCache(hosts, found, started, false);
}

void BarCensus::refreshCacheOffMain(std::function<void(std::vector<SlowHost>)> completion) {
  if (!platform::Accessibility::isProcessTrusted()) {
    needs_.cache.clear();
    if (completion) completion({});
    return;
  }
  const platform::Date started = platform::Clock::now();
  auto hosts = walkHosts();
  auto pids = askedPids(hosts);
  const bool mac27 = needs_.mac27();
  std::weak_ptr<void> alive = lifetime_.token();
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                   [this, alive, started, mac27, hosts = std::move(hosts), pids = std::move(pids),
                                    completion = std::move(completion)]() mutable {
                                     auto found = std::make_shared<AXHostWalk>(walk(pids, mac27));
                                     platform::MainQueue::async([this, alive, started, found, hosts = std::move(hosts),
                                                                 completion = std::move(completion)] {
                                       if (alive.expired()) return;
                                       // A census that assembled since this walk began knows better; this walk is
                                       // dropped.
                                       std::vector<SlowHost> slow;
                                       if (needs_.cache.stamp() < started) slow = assembleCache(hosts, *found, started, true);
                                       if (completion) completion(std::move(slow));
                                     });
                                   });
}

std::vector<BarCensus::SlowHost> BarCensus::assembleCache(
    const std::vector<HostEntry>& hosts, const AXHostWalk& found, platform::Date walkStarted, bool offMain) {
  const bool mac27 = needs_.mac27();
  std::vector<SlowHost> result;
  std::vector<DodiRerRawReading> raws;
  std::set<std::string> unreadBundles;
  bool agentAnswered = false;
  bool arrowListed = false;
  double slowestMs = 0;
  std::string slowestName = "?";
  std::size_t asked = 0;

  for (std::size_t index = 0; index < hosts.size(); ++index) {
    const HostEntry& host = hosts[index];
    if (!host.bundleID) continue;
    ++asked;
    const std::string& bundleID = *host.bundleID;
    const AXHostWalk::Slot slot = found.slot(index);
    const auto identifier = bundleIdentifierOf(host.app);
    const auto localized = localizedNameOf(host.app);

    if (slot.ms > slowestMs) {
      slowestMs = slot.ms;
      slowestName = identifier.value_or(localized.value_or("?"));
    }
    if (mac27) {
      const bool ownsItems = hostsWithItems_.contains(host.pid);
      if (slot.timedOut) {
        if (ownsItems || isSystemHost(bundleID)) {
          result.push_back({host.pid, identifier.value_or(localized.value_or(bundleID))});
        }
      } else {
        hostsGivenUp_.erase(host.pid);
      }
      if (!slot.items.empty()) {
        hostsWithItems_.insert(host.pid);
      } else if (slot.ms >= kSlowEmptyMs) {
        const std::string head = "AX host " + identifier.value_or("?") + " pid " + std::to_string(host.pid) +
                                 " answered in " + std::to_string(wholeMs(slot.ms)) + " ms with no items - ";
        if (!ownsItems && !isSystemHost(identifier.value_or(""))) {
          slowEmptyPIDs_.insert(host.pid);
          DodiRerDiag::line(head + "skipped from now on");
        } else {
          DodiRerDiag::line(head + "kept (it owns bar items)");
        }
      }
    }
    if (bundleID == kAgentBundleID) {
      agentAnswered = !slot.timedOut;
      arrowListed = slot.arrow;
    }
    if (slot.timedOut) unreadBundles.insert(bundleID);
    if (slot.items.empty()) continue;

    const std::string appName = localized.value_or(bundleID);
    const platform::ImageRef hostIcon = DodiRerItemNames::iconSized16(host.app.icon);
    for (const AXHostWalk::Item& item : slot.items) {
      DodiRerRawReading raw;
      raw.bundleID = bundleID;
      raw.appName = appName;
      raw.identifier = nonEmpty(item.identifier);
      raw.isSystem = (raw.identifier && raw.identifier->starts_with(AppleOverflowControl::kSystemItemPrefix)) ||
                     bundleID == "com.apple.controlcenter" || bundleID == "com.apple.systemuiserver";
      raw.detail = nonEmpty(item.description);
      if (!raw.detail) raw.detail = nonEmpty(item.title);
      raw.appIcon = hostIcon;
      if (bundleID == kAgentBundleID && raw.detail &&
          TextCase::lower(*raw.detail).find("shortcut") != std::string::npos) {
        raw.appIcon = shortcutsIcon(hostIcon);
      }
      raw.hidden = item.frame.minX() < 0;
      raw.frame = item.frame;
      raws.push_back(std::move(raw));
    }
  }

  const double totalMs = elapsedMs(platform::Clock::now() - walkStarted);
  if (totalMs >= kWalkLineMs) {
    DodiRerDiag::line("AX WALK " + std::to_string(wholeMs(totalMs)) + " ms " + (offMain ? "off" : "on") +
                      " the main thread over " + std::to_string(asked) + " processes asked at once, " +
                      std::to_string(raws.size()) + " items; slowest " + slowestName + " " +
                      std::to_string(wholeMs(slowestMs)) + " ms");
  }

  // The same item read twice gives one entry: the first reading.
  std::set<std::string> seen;
  std::vector<DodiRerRawReading> kept;
  for (DodiRerRawReading& raw : raws) {
    if (!seen.insert(dodiRerItemIdentity(raw.identifier, raw.bundleID, raw.detail, raw.frame.minX())).second) continue;
    kept.push_back(std::move(raw));
  }

  std::map<std::string, int> perOwner;
  for (const DodiRerRawReading& raw : kept) ++perOwner[raw.bundleID];
  std::vector<KeyedItem> baseKeys;
  baseKeys.reserve(kept.size());
  for (std::size_t position = 0; position < kept.size(); ++position) {
    const DodiRerRawReading& raw = kept[position];
    std::string key;
    if (raw.identifier) {
      key = *raw.identifier;
    } else if (perOwner[raw.bundleID] >= 2) {
      key = raw.bundleID + std::string(1, kItemKeySeparator) +
            (raw.detail ? *raw.detail : "#" + std::to_string(position));
    } else {
      key = raw.bundleID;
    }
    baseKeys.push_back({std::move(key), raw.frame.minX()});
  }
  const std::vector<std::string> keys = uniquedItemKeys(baseKeys);

  std::vector<DodiRerBarItem> entries;
  entries.reserve(kept.size());
  for (std::size_t position = 0; position < kept.size(); ++position) {
    const DodiRerRawReading& raw = kept[position];
    const std::string& key = keys[position];
    DodiRerBarItem entry;
    entry.key = key;
    entry.bundleID = raw.bundleID;
    entry.appName = raw.appName;
    entry.detail = raw.detail;
    entry.identifier = raw.identifier;
    entry.isSystem = raw.isSystem;
    entry.hidden = raw.hidden;
    entry.displayName = DodiRerItemNames::displayName(needs_.list.customNames(), key, raw, perOwner[raw.bundleID] > 1);
    entry.rowIcon = DodiRerItemNames::rowIcon(needs_.list.customNames(), key, entry.displayName, raw);
    entry.frame = raw.frame;
    entries.push_back(std::move(entry));
  }

  needs_.cache.replace(std::move(entries));
  if (mac27) needs_.pileWalk(agentAnswered, arrowListed, unreadBundles);
  needs_.list.rememberMemberLooks();
  needs_.cache.stampRead(platform::Clock::now());
  return result;
}

void BarCensus::walkForPlan(std::function<void()> done) { walkForPlanStep(1, std::move(done)); }

void BarCensus::walkForPlanStep(int walkNumber, std::function<void()> done) {
  refreshCacheOffMain([this, walkNumber, done = std::move(done)](std::vector<SlowHost> slow) mutable {
    std::vector<SlowHost> stillSlow;
    for (auto& host : slow) {
      if (!hostsGivenUp_.contains(host.pid)) stillSlow.push_back(std::move(host));
    }
    if (stillSlow.empty()) {
      if (done) done();
      return;
    }
    const bool last = walkNumber >= kPlanWalks;
    if (last) {
      for (const auto& host : stillSlow) hostsGivenUp_.insert(host.pid);
    }
    std::string names;
    for (const auto& host : stillSlow) names += (names.empty() ? "" : ", ") + host.name;
    DodiRerDiag::line(
        "AX WALK " + names + " did not answer in time (it owns bar items) - " +
        (last ? "planning with what answered; not read again until it answers" : "reading again in 0.3 s"));
    if (last) {
      if (done) done();
      return;
    }
    std::weak_ptr<void> alive = lifetime_.token();
    walkForPlanWait_ =
        platform::MainQueue::asyncAfter(kPlanWalkPause, [this, alive, walkNumber, done = std::move(done)] {
          if (alive.expired()) return;
          walkForPlanWait_.reset();
          walkForPlanStep(walkNumber + 1, done);
        });
  });
}

void BarCensus::refreshCacheIfStale(platform::TimeInterval maxAge) {
  if (platform::Clock::now() - needs_.cache.stamp() <= maxAge) return;
  refreshCache();
  needs_.cache.stampRead(platform::Clock::now());
}
