/*
 * Adds console commands that drive the hide manager as a user would and report where it ends up.
 * Each one gets the manager through watchedManager, triggers one action, and leaves the printing
 * to settleThenSay, which waits for the deferred steps before it reads the state. The commands
 * share one NoticeWatch, which collects the notices the manager raises, so that `hide` can tell
 * whether its own request raised one. Calling done is left to that delayed step, so a command
 * stays open until its line is out.
 */
#include "tools/quorvel/ManagerConsole.h"

#include "app/GlobalHotKey.h"
#include "launch/AppDelegate.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/manager/HideSettings.h"
#include "platform/MainQueue.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Long enough for the hide's own deferred steps (the check after a hide runs at 0.6 s, the
// list step 0.4 s after the hide, a reveal lifts the cover 0.3 s after the sweep steps down).
constexpr double kSettleSeconds = 1.2;

// The notices the manager raised, seen beside the delegate's own handling of them.
struct NoticeWatch {
  // The manager whose hook is already chained; compared by address only, not dereferenced through
  // this pointer.
  const DodiRerManagerController* watched = nullptr;
  std::vector<HideNotice> raised;
};

// Creates the manager if need be and makes sure its notices are recorded. The address check keeps
// the hook from being chained twice on one manager, which would record each notice twice.
DodiRerManagerController& watchedManager(AppDelegate& app, const std::shared_ptr<NoticeWatch>& watch) {
  DodiRerManagerController& manager = app.ensureDodiRerManager();
  if (watch->watched == &manager) return manager;
  watch->watched = &manager;
  // Chained in front of the delegate's handler, which still shows the notice.
  manager.hooks.onHideNotice = [weak = std::weak_ptr<NoticeWatch>(watch),
                          shown = manager.hooks.onHideNotice](const HideNotice& notice) {
    // The hook holds the watch weakly, so it doesn't keep it alive; once the watch is gone,
    // notices just pass on to the earlier handler.
    if (const auto seen = weak.lock()) seen->raised.push_back(notice);
    if (shown) shown(notice);
  };
  return manager;
}

std::string state(const DodiRerManagerController& manager) { return manager.collapsed() ? "hidden" : "shown"; }

// Waits for the deferred steps, then prints `name: ` and what `describe` makes of the result.
void settleThenSay(Console::Output output, Console::Done done, std::string name,
                   std::function<std::string()> describe) {
  // The state is read inside the delayed step, when `describe` runs, not when the command is
  // given.
  platform::MainQueue::asyncAfter(kSettleSeconds, [output = std::move(output), done = std::move(done),
                                                   name = std::move(name), describe = std::move(describe)] {
    output(name + ": " + describe());
    done();
  });
}

// The combination the declutter hot key holds with the hot-key service, when it holds one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> registeredCombination(const AppDelegate& app) {
  if (!app.declutterHotKey()) return std::nullopt;
  // Matches by the hot key's id. The result is empty both when there is no declutter hot key and
  // when the service holds no registration for it.
  for (const auto& [ref, registration] : sim::Desktop::shared().hotKeys().registrations) {
    if (registration.id.id == app.declutterHotKey()->id()) return registration.combination;
  }
  return std::nullopt;
}

}  // namespace

void addManagerCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  const auto watch = std::make_shared<NoticeWatch>();

  console.addCommand("hide", "hide", "hide the icons left of Quorvel's, as the chevron's Hide row does",
                     [output, app, watch](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& manager = watchedManager(app(), watch);
                       // Counted before the hide, because a notice may be raised during the call
                       // itself. With 2 notices before and 3 after the wait, the third belongs to
                       // this run and its title is printed; with 2 and 2, only the state is.
                       const std::size_t before = watch->raised.size();
                       manager.hideLeftOfSeparator();
                       settleThenSay(output, std::move(done), "hide", [&manager, watch, before] {
                         std::string line = state(manager);
                         if (watch->raised.size() > before) {
                           // A notice alone doesn't mean refusal: if the icons did collapse, the
                           // line says hidden and adds the title.
                           line =
                               (manager.collapsed() ? "hidden - " : "refused - ") + hideNoticeTitle(watch->raised.back());
                         }
                         return line;
                       });
                     });
  console.addCommand("reveal", "reveal", "show the hidden icons again",
                     [output, app, watch](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& manager = watchedManager(app(), watch);
                       // __LINE__ passes the place of this call in the source, so the value shifts
                       // when code above it grows or shrinks.
                       manager.reveal(__LINE__);
                       settleThenSay(output, std::move(done), "reveal", [&manager] { return state(manager); });
                     });
  console.addCommand("showall", "showall", "show every icon and stop hiding them, as Show All Icons does",
                     [output, app, watch](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& manager = watchedManager(app(), watch);
                       manager.showAllIcons();
                       settleThenSay(output, std::move(done), "showall", [&manager] {
                         // Armed is a stored setting, apart from whether icons are hidden now, so
                         // both are printed.
                         return state(manager) +
                                (HideSettings::hideArmed() ? ", hide still armed" : ", hide disarmed");
                       });
                     });
  console.addCommand("hotkey", "hotkey", "press the hide-icons hot key (or toggle as it would when none is registered)",
                     [output, app, watch](const std::vector<std::string>&, Console::Done done) {
                       AppDelegate& delegate = app();
                       DodiRerManagerController& manager = watchedManager(delegate, watch);
                       std::string how = "pressed";
                       if (const auto combination = registeredCombination(delegate)) {
                         // Pressing the registered combination tests the whole route from key
                         // press to manager; the toggle below skips the hot-key service and calls
                         // the manager directly.
                         sim::Driver().pressHotKey(combination->first, combination->second);
                       } else {
                         how = "no hot key registered, toggled";
                         manager.toggleTuckFromHotKey();
                       }
                       // Prints, for example, `hotkey: pressed - hidden`.
                       settleThenSay(output, std::move(done), "hotkey",
                                     [&manager, how] { return how + " - " + state(manager); });
                     });
  console.addCommand("wake", "wake", "put the computer to sleep and wake it",
                     [output, app, watch](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& manager = watchedManager(app(), watch);
                       sim::Driver().sleepAndWake();
                       // Shows whether the icons are still hidden once the manager has dealt with
                       // the wake.
                       settleThenSay(output, std::move(done), "wake",
                                     [&manager] { return "woke - " + state(manager); });
                     });
}
