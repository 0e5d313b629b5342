#pragma once

#include "menu-bar/census/AXHostWalk.h"
#include "menu-bar/census/CensusRecords.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"
#include "platform/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

class BarItemCache;
class ListMemory;
namespace platform {
class WorkItem;
}

// The census of other applications' bar items: which processes to ask, the concurrent walk of
// their extras bars, and the assembly of the manager's item cache. On 27 it keeps, for the life
// of the process, which processes own items, which answer slowly with nothing and which the
// packed cover stopped waiting for. Made and owned by the manager; main thread only, except the
// walk itself.
class BarCensus {
 public:
  using SlowHost = census::SlowHost;

  // One running application the census may ask; no bundleID means it is not asked.
  struct HostEntry {
    platform::RunningApplication app;
    pid_t pid = 0;
    std::optional<std::string> bundleID;
  };

  // What the census needs of the manager.
  struct Needs {
    // The reading it replaces; it outlives the census.
    BarItemCache& cache;
    // The user's names for items, and the listed items' looks kept after each census.
    ListMemory& list;
    pid_t ownPID = 0;
    std::function<bool()> mac27;
    // Told by every census on 27 right after the cache is replaced.
    std::function<void(bool agentAnswered, bool arrowListed, const std::set<std::string>& unreadBundles)> pileWalk;
  };

  explicit BarCensus(Needs needs);
  ~BarCensus();
  BarCensus(const BarCensus&) = delete;
  BarCensus& operator=(const BarCensus&) = delete;

  // On 27, probes once off the main thread which processes answer slowly with nothing, so the
  // first census already leaves them out.
  static void prewarmHostClassification(bool mac27);
  // The running applications the census asks, in the workspace's order.
  [[nodiscard]] std::vector<HostEntry> walkHosts() const;
  // Walks every process at once (an id below 1 leaves its slot empty) and returns when all
  // have ended. Any thread.
  [[nodiscard]] static AXHostWalk walk(const std::vector<pid_t>& pids, bool mac27);
  // A census whose walk blocks the main thread.
  void refreshCache();
  // A census whose walk runs off the main thread. `completion` gets the item-owning or
  // system hosts that did not answer in time, or nothing when a newer census made this one
  // stale; it is not called once the census is gone.
  void refreshCacheOffMain(std::function<void(std::vector<SlowHost>)> completion);
  // The packed cover's walk: up to three off-main censuses 0.3 s apart while item-owning hosts
  // keep timing out; after the third it gives up on them. `done` runs at the end.
  void walkForPlan(std::function<void()> done);
  // Runs a census when the cache is older than `maxAge` seconds.
  void refreshCacheIfStale(platform::TimeInterval maxAge);

  // The process sets that steer later walks.
  [[nodiscard]] static const std::set<pid_t>& hostsWithItems() { return hostsWithItems_; }
  [[nodiscard]] static const std::set<pid_t>& slowEmptyPIDs() { return slowEmptyPIDs_; }
  [[nodiscard]] static const std::set<pid_t>& hostsGivenUp() { return hostsGivenUp_; }
  // Forgets the process sets.
  static void resetForTesting();

 private:
  // Builds and installs the cache from one walk; gives the hosts that timed out and matter.
  std::vector<SlowHost> assembleCache(const std::vector<HostEntry>& hosts, const AXHostWalk& found,
                                      platform::Date walkStarted, bool offMain);
  void walkForPlanStep(int walkNumber, std::function<void()> done);

  // For the life of the process; changed only on 27.
  static inline std::set<pid_t> hostsWithItems_;  // showed an item in some census; never shrinks
  static inline std::set<pid_t> slowEmptyPIDs_;   // slow with nothing; left out of later walks
  static inline std::set<pid_t> hostsGivenUp_;    // the packed cover stopped waiting for them

  Needs needs_;
  std::shared_ptr<platform::WorkItem> walkForPlanWait_;
  platform::Lifetime lifetime_;
};
