// The settings window's first opening in the simulated desktop: the window made with every pane
// built (as its view loads), shown on the General pane and laid out, as a user opening it from
// the menu meets it; its first drawing is shown beside it. Every opening is of a new window, as
// each opening after a close is, and the first of a process also pays what the program loads
// once (fonts, shaped texts, symbol images), so each first opening runs in a process of its own.
// The bound is checked at the end (exit status 1 when it is missed).
//
//   SettingsOpeningBenchmark [benchmark flags]
//
// Beside the figure stands the opening as it was: every pane's texts measured while the window
// built the panes, now measured when a pane is first placed. It is the same window with every
// pane laid out at once, measured in a first opening of its own.

#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SettingsWindowController.h"
#include "tools/bench/BenchDesktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kOpeningBoundMs = 50;
constexpr const char* kChildFlag = "--first-opening=";

struct World : bench::Desktop {
  World() : bench::Desktop("settings") { driver->activateApp(platform::ProcessInfo::processIdentifier()); }
};

World& world() {
  static World built;
  return built;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Opening {
  std::shared_ptr<SettingsWindowController> controller;
  double openMs = 0;
  double drawMs = 0;
};

// Opens a settings window on the General pane; `everyPaneLaidOut` also lays out the panes that
// are not shown, measuring their texts as building them did before.
Opening open(bool everyPaneLaidOut = false) {
  Opening opening;
  const auto start = std::chrono::steady_clock::now();
  SettingsWindowArguments arguments;
  arguments.initialTab = PreferencesTab::general;
  opening.controller = std::make_shared<SettingsWindowController>(std::move(arguments));
  if (everyPaneLaidOut) {
    SettingsDetailController& detail = opening.controller->split().detail();
    for (const PreferencesTab tab : kAllPreferencesTabs) {
      platform::View* pane = detail.pane(tab);
      if (!pane) continue;
      pane->setFrameSize(pane->fittingSize());
      pane->layoutSubtreeIfNeeded();
    }
  }
  opening.controller->showWindow();
  opening.controller->window()->contentView()->layoutSubtreeIfNeeded();
  opening.openMs = msSince(start);
  const auto drawn = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(opening.controller->window()->render(2));
  opening.drawMs = msSince(drawn);
  return opening;
}

void close(Opening& opening) {
  opening.controller->window()->close();
  opening.controller.reset();
  world().driver->runUntilIdle();
}

void BM_OpeningAgain(benchmark::State& state) {
  (void)world();
  for (auto _ : state) {
    Opening opening = open();
    state.PauseTiming();
    close(opening);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpeningAgain)->Iterations(20)->Unit(benchmark::kMillisecond);

// A first opening in a process of its own: "now" or "before"; answers the opening's and the
// drawing's milliseconds.
std::array<double, 2> firstOpeningInItsOwnProcess(const char* kind) {
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " + kChildFlag + kind;
  std::array<double, 2> ms{-1, -1};
  if (FILE* child = ::popen(command.c_str(), "r")) {
    if (std::fscanf(child, "%lf %lf", &ms[0], &ms[1]) != 2) ms = {-1, -1};
    ::pclose(child);
  }
  if (ms[0] < 0) {
    std::fprintf(stderr, "the first opening (%s) did not report\n", kind);
    std::exit(2);
  }
  return ms;
}

double medianOpeningMs(int count) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    Opening opening = open();
    times.push_back(opening.openMs);
    close(opening);
  }
  std::ranges::sort(times);
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) == 0) {
    (void)world();
    Opening opening = open(std::strcmp(argv[1] + std::strlen(kChildFlag), "before") == 0);
    std::printf("%f %f\n", opening.openMs, opening.drawMs);
    close(opening);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  // The median of five first openings of each kind, taken in turns.
  std::vector<double> now, nowDrawn, before, beforeDrawn;
  for (int i = 0; i < 5; ++i) {
    const auto [openMs, drawMs] = firstOpeningInItsOwnProcess("now");
    now.push_back(openMs);
    nowDrawn.push_back(drawMs);
    const auto [oldMs, oldDrawMs] = firstOpeningInItsOwnProcess("before");
    before.push_back(oldMs);
    beforeDrawn.push_back(oldDrawMs);
  }
  const auto median = [](std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
  };
  benchmark::RunSpecifiedBenchmarks();
  const double again = medianOpeningMs(15);
  const double first = median(now);
  std::printf("\nThe settings window's opening, median ms: now | every pane laid out while building, as before | bound\n");
  std::printf("  %-40s %8.2f | %8.2f | < %.0f%s\n", "first opening of the process", first, median(before), kOpeningBoundMs,
              first < kOpeningBoundMs ? "" : "   over the bound");
  std::printf("  %-40s %8.2f | %8.2f\n", "  then its first drawing", median(nowDrawn), median(beforeDrawn));
  std::printf("  %-40s %8.2f |          | < %.0f%s\n", "a later opening (a new window)", again, kOpeningBoundMs,
              again < kOpeningBoundMs ? "" : "   over the bound");
  benchmark::Shutdown();
  return first < kOpeningBoundMs && again < kOpeningBoundMs ? 0 : 1;
}
