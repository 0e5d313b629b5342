// One census of other applications' bar items on macOS 27, walked on real threads: 30 hosts
// with 60 items, either every host answering at once or 3 of them never answering (each of
// those costs one 1 s messaging time-out, and the time-outs overlap).
//
//   CensusBenchmark [benchmark flags]      (taskset -c 0,1 CensusBenchmark: on 2 cores)

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/RunLoop.h"
#include "platform/sim/Driver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kHosts = 30;
constexpr int kItemsPerHost = 2;
constexpr int kHungHosts = 3;

sim::AXNode hostTree(int host) {
  sim::AXNode bar;
  bar.role = "AXMenuBar";
  for (int i = 0; i < kItemsPerHost; ++i) {
    sim::AXNode item;
    item.role = "AXMenuBarItem";
    item.description = "Item " + std::to_string(i);
    item.frame = platform::Rect::make(100 + 50.0 * (host * kItemsPerHost + i), 0, 22, 24);
    item.actions = {"AXPress"};
    bar.children.push_back(std::move(item));
  }
  sim::AXNode app;
  app.role = "AXApplication";
  app.extrasBar = {bar};
  return app;
}

struct World {
  std::string home;
  sim::Driver driver;
  std::vector<pid_t> hosts;
  std::unique_ptr<DodiRerManagerController> manager;

  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    home = pattern;
    sim::Driver::resetWorldForTesting(home);
    driver.setOSVersion(27);
    DodiRerManagerController::resetForTesting();
    driver.setAccessibilityTrusted(true);
    for (int i = 0; i < kHosts; ++i) {
      const pid_t pid = driver.launchApp("com.example.host" + std::to_string(i), "Host " + std::to_string(i));
      driver.setAXTree(pid, hostTree(i));
      hosts.push_back(pid);
    }
    manager = std::make_unique<DodiRerManagerController>();
    platform::RunLoop::main().useRealTime();
  }
  ~World() {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }

  void hang(bool on) {
    for (int i = 0; i < kHungHosts; ++i) {
      driver.setAXHostDelay(hosts[i * (kHosts / kHungHosts)],
                            on ? std::optional(std::numeric_limits<double>::infinity()) : std::nullopt);
    }
  }
};

World& world() {
  static World* shared = new World();
  return *shared;
}

void census(benchmark::State& state, bool hung) {
  World& w = world();
  w.hang(hung);
  for (auto _ : state) {
    state.PauseTiming();
    DodiRerManagerController::resetForTesting();  // a host that never answered is asked again
    state.ResumeTiming();
    w.manager->refreshCache();
    benchmark::DoNotOptimize(w.manager->barCache().items().data());
  }
  // The simulated agent's own system items come on top of the hosts'.
  const auto listed = std::ranges::count_if(
      w.manager->barCache().items(), [](const auto& entry) { return entry.bundleID.starts_with("com.example.host"); });
  if (listed != (kHosts - (hung ? kHungHosts : 0)) * kItemsPerHost) {
    state.SkipWithError(("the census listed " + std::to_string(listed) + " of the hosts' items").c_str());
  }
}

void BM_CensusEveryHostAnswering(benchmark::State& state) { census(state, false); }
void BM_CensusThreeHostsNeverAnswering(benchmark::State& state) { census(state, true); }

}  // namespace

BENCHMARK(BM_CensusEveryHostAnswering)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CensusThreeHostsNeverAnswering)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
