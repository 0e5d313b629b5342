#pragma once

#include "menu-bar/AXHostWalk.h"
#include "menu-bar/DodiRerBarItem.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"
#include "platform/Workspace.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
class WorkItem;
}

// The hide-and-reveal manager as the application shell drives it.
// Placeholder: until the manager itself lands it keeps the state the shell reads and
// records each request, so the shell's wiring can be watched. The census of other
// applications' bar items (DodiRerManagerCensus.cpp) is real.
class DodiRerManagerController {
 public:
  using Raw = DodiRerRawReading;
  using BarItem = DodiRerBarItem;
  // Item key to its remembered look ("bundleID", "appName", "detail", ...).
  using MemberLooks = std::map<std::string, std::map<std::string, std::string>>;

  // One running application the census may ask; no bundleID means it is not asked.
  struct HostEntry {
    platform::RunningApplication app;
    pid_t pid = 0;
    std::optional<std::string> bundleID;
  };

  // A host that owns items (or is a system host) and did not answer in time.
  struct SlowHost {
    pid_t pid = 0;
    std::string name;
    friend bool operator==(const SlowHost&, const SlowHost&) = default;
  };

  // What the last census on 27 told the overflow pile.
  struct PileWalk {
    bool agentAnswered = false;
    bool arrowListed = false;
    std::set<std::string> unreadBundles;
    friend bool operator==(const PileWalk&, const PileWalk&) = default;
  };

  // The defaults key of `memberLooks`.
  static constexpr const char* kLooksKey = "dodirer.dropdown.seen";

  // Reads the remembered looks from the user defaults. Main thread.
  DodiRerManagerController();
  ~DodiRerManagerController();
  DodiRerManagerController(const DodiRerManagerController&) = delete;
  DodiRerManagerController& operator=(const DodiRerManagerController&) = delete;

  // True when the system's major version is greater than 26; computed once.
  static bool isMac27();
  // Forgets the computed version and the census's process sets.
  static void resetForTesting();

  bool collapsed = false;

  void applyControlInteraction();
  void applyHoverReveal();
  void applyTightSpacingSetting();
  void toggleTuckFromHotKey();
  void hideLeftOfSeparator();
  void reveal(int line);
  void replanCoverIfShown(bool retryTight, bool fromAppActivation, bool fromSpaceChange, const char* file, int line);
  void openHiddenItem(const std::string& bundleID, const std::optional<std::string>& detail);

  // Each request as one short line ("reveal", "replan activation", ...).
  const std::vector<std::string>& requestsForTesting() const { return requests_; }

  // --- Census state (main thread) ---
  std::vector<BarItem> cache;                          // replaced whole by every assembly
  platform::Date cacheStamp = platform::kDistantPast;  // time of the last assembly
  std::map<std::string, std::string> customNames;      // item key -> the user's name for it
  std::set<std::string> members;                       // item keys the user listed
  MemberLooks memberLooks;
  std::string looksKey = kLooksKey;
  pid_t ownPID = 0;

  // Process sets that steer later walks, for the life of the process; changed only on 27.
  static inline std::set<pid_t> axHostsWithItems;  // showed an item in some census; never shrinks
  static inline std::set<pid_t> axSlowEmptyPIDs;   // slow with nothing; left out of later walks
  static inline std::set<pid_t> axHostsGivenUp;    // the packed cover stopped waiting for them

  // --- Census (DodiRerManagerCensus.cpp) ---
  // On 27, probes once off the main thread which processes answer slowly with nothing, so the
  // first census already leaves them out. Call right after creating the manager.
  static void prewarmHostClassification();
  // The running applications the census asks, in the workspace's order.
  std::vector<HostEntry> walkHosts() const;
  // Walks every process at once (an id below 1 leaves its slot empty) and returns when all
  // have ended. Any thread.
  static AXHostWalk walk(const std::vector<pid_t>& pids, bool mac27);
  // A census whose walk blocks the main thread.
  void refreshCache();
  // A census whose walk runs off the main thread. `completion` gets the item-owning or
  // system hosts that did not answer in time, or nothing when a newer census made this one
  // stale; it is not called once the manager is gone.
  void refreshCacheOffMain(std::function<void(std::vector<SlowHost>)> completion);
  // Builds and installs the cache from one walk; gives the hosts that timed out and matter.
  std::vector<SlowHost> assembleCache(const std::vector<HostEntry>& hosts, const AXHostWalk& found,
                                      platform::Date walkStarted, bool offMain);
  // The packed cover's walk: up to three off-main censuses 0.3 s apart while item-owning hosts
  // keep timing out; after the third it gives up on them. `done` runs at the end.
  void walkForPlan(std::function<void()> done = {});
  // Runs a census when the cache is older than `maxAge` seconds.
  void refreshCacheIfStale(platform::TimeInterval maxAge);
  // The menu action offered while the program lacks the Accessibility permission.
  void openAXSettings();

  // --- Overflow pile (DodiRerManagerPile.cpp) ---
  // Told by every census on 27 right after the cache is replaced.
  void notePileWalk(bool agentAnswered, bool arrowListed, const std::set<std::string>& unreadBundles);
  const std::optional<PileWalk>& lastPileWalk() const { return lastPileWalk_; }

  // --- Names (DodiRerManagerNames.cpp) ---
  // Refreshes the looks of listed items from the cache; writes the defaults only on a change.
  void rememberMemberLooks();

  const platform::Lifetime& lifetime() const { return lifetime_; }

 private:
  void walkForPlanStep(int walkNumber, std::function<void()> done);

  std::vector<std::string> requests_;
  std::optional<PileWalk> lastPileWalk_;
  std::shared_ptr<platform::WorkItem> walkForPlanWait_;
  platform::Lifetime lifetime_;
};
