/*
 * Keeps one process-wide record of when displays appeared and when the screens last changed, and
 * answers questions about it. noteScreens writes the record, and the queries hand it to
 * DodiRerQuietLogic, which holds the actual rules, together with the current time where age
 * matters.
 */
#include "menu-bar/DodiRerCapture.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerQuietLogic.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"

#include <set>

namespace {

struct ScreenRecords {
  DodiRerQuietLogic::Appeared screenAppeared;
  bool screensKnown = false;
  std::optional<platform::Date> lastScreenChange;  // taken when first read
};

ScreenRecords& records() {
  static ScreenRecords state;
  return state;
}

}  // namespace

// One time stamp serves both the screen change and the appearances, so the two agree exactly.
// Screens without a number are left out.
void DodiRerCapture::noteScreens() {
  platform::assertMainThread("DodiRerCapture::noteScreens");
  ScreenRecords& state = records();
  const platform::Date now = platform::Clock::now();
  state.lastScreenChange = now;
  std::set<std::uint32_t> present;
  for (const auto& screen : platform::Screens::all()) {
    if (screen.number) present.insert(*screen.number);
  }
  // Read before the flag is set, so only the first call after launch or a reset tells the logic
  // that there was no earlier set to compare with.
  const bool firstNote = !state.screensKnown;
  state.screensKnown = true;
  auto result = DodiRerQuietLogic::note(state.screenAppeared, firstNote, present, now);
  state.screenAppeared = std::move(result.appeared);
  for (const auto id : result.newlyAppeared) DodiRerDiag::line(DodiRerQuietLogic::appearedLine(id));
}

std::optional<platform::Date> DodiRerCapture::appearedAt(std::uint32_t displayID) {
  return DodiRerQuietLogic::appearedAt(records().screenAppeared, displayID);
}

bool DodiRerCapture::appeared(std::uint32_t displayID, platform::TimeInterval within) {
  return DodiRerQuietLogic::appeared(records().screenAppeared, displayID, within, platform::Clock::now());
}

bool DodiRerCapture::mustStayQuiet(const std::vector<std::uint32_t>& displays, bool filtered) {
  platform::assertMainThread("DodiRerCapture::mustStayQuiet");
  return DodiRerQuietLogic::mustStayQuiet(records().screenAppeared, displays, filtered,
                                          platform::Screens::mainDisplayID(), platform::Clock::now(),
                                          [](const std::string& name) { return DodiRerDiag::testSkips(name); });
}

platform::Date DodiRerCapture::lastScreenChange() {
  ScreenRecords& state = records();
  // If no change was noted yet, the first read becomes the starting point, and later reads return
  // that same time until noteScreens replaces it.
  if (!state.lastScreenChange) state.lastScreenChange = platform::Clock::now();
  return *state.lastScreenChange;
}

// Also clears screensKnown, so the next noteScreens counts as a first one again.
void DodiRerCapture::resetForTesting() { records() = ScreenRecords{}; }
