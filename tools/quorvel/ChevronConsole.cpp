/*
 * Adds console commands that click the chevron, choose how hidden icons show, and print what is
 * open under it. Clicks are queued on the main queue, so a handler returns before its click takes
 * effect and results are read in a later turn. `panel rows` goes through the whole path: check the
 * state, click, let it settle, poll until the panel is up, then describe it. Its `panel` action
 * hands no words on, so commands that extend `panel` have to be added after it.
 */
#include "tools/quorvel/ChevronConsole.h"

#include "app/AppSettings.h"
#include "app/RowsPanelController.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/chevron/DodiRerRowView.h"
#include "menu-bar/chevron/HiddenIconStripPanelController.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/sim/Driver.h"
#include "tools/quorvel/OwnButtonPoint.h"
#include "tools/quorvel/RowsPanelText.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The wait between queueing a click and going on, either to the next command or to the first look
// for the panel.
constexpr double kSettleSeconds = 0.3;
// On macOS 27 a click may read the system's overflow before the rows drop down.
constexpr double kRowsPatienceSeconds = 3.0;
// With 3 seconds of patience this makes about 30 polls after the settling time, so `panel rows`
// gives up roughly 3.3 seconds after its click.
constexpr double kRowsPollSeconds = 0.1;

// The chevron's middle where the user sees it, in global points (top-left of the main display,
// y down).
std::optional<platform::Point> chevronMiddle(const DodiRerManagerController& manager) {
  // Without a control item a null button is passed on; callers take an empty result to mean that
  // the chevron is not on the bar.
  return ownButtonMiddle(manager.controlItem ? manager.controlItem->button() : nullptr);
}

// A menu item's title, or the name its custom row or strip shows.
std::vector<std::string> menuTitles(const platform::Menu& menu) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const platform::MenuItem& item = *menu.item(i);
    if (item.isSeparatorItem()) {
      titles.emplace_back("---");
    } else if (const auto* row = dynamic_cast<const DodiRerRowView*>(item.view())) {
      titles.push_back(row->name());
    } else if (const auto* strip = dynamic_cast<const HiddenIconStripView*>(item.view())) {
      // One strip item gives a title per cell, so the list can be longer than the menu. The
      // brackets tell these names from ordinary rows.
      for (const auto& cell : strip->cells()) titles.push_back("[" + cell.name + "]");
    } else {
      titles.push_back(item.title());
    }
  }
  return titles;
}

// What the chevron's open panel, strip or tracked menu lists, top to bottom.
std::vector<std::string> openTitles(DodiRerManagerController& controller) {
  std::vector<std::string> titles;
  const RowsPanelController* rows = controller.chevronMenu().rowsPanel();
  HiddenIconStripPanelController* strip = controller.chevronMenu().stripPanel();
  // The first match wins. The tracked menu comes last because it is asked for globally, not
  // through this controller, so it counts only when neither panel is up. With nothing open the
  // list stays empty.
  if (rows && rows->shown) {
    titles = rowsPanelLines(*rows);
  } else if (strip && strip->isShown() && strip->stripView()) {
    for (const auto& cell : strip->stripView()->cells()) titles.push_back(cell.name);
  } else if (const platform::Menu* open = platform::Menu::trackingMenu()) {
    titles = menuTitles(*open);
  }
  return titles;
}

// Gives the same words that the `style` command accepts, so a printed style can be typed back.
std::string styleWord(HiddenIconsStyle style) {
  switch (style) {
    case HiddenIconsStyle::list:
      return "list";
    case HiddenIconsStyle::stripInMenu:
      return "inmenu";
    case HiddenIconsStyle::floatingBar:
      return "floating";
  }
  return "list";
}

// The panel pointer can be null, so it is tested before the shown flag is read.
bool rowsPanelShown(const DodiRerManagerController& controller) {
  return controller.chevronMenu().rowsPanel() && controller.chevronMenu().rowsPanel()->shown;
}

// Waits on the main queue's clock until the rows panel is up or patience runs out.
void whenRowsShown(std::function<DodiRerManagerController&()> manager, double patience, std::function<void()> then) {
  // Calls `then` once, whether the panel came up or the time ran out, so `then` has to check for
  // the panel itself. If the panel is already up it runs at once, inside this call.
  if (rowsPanelShown(manager()) || patience <= 0) return then();
  platform::MainQueue::asyncAfter(kRowsPollSeconds, [manager = std::move(manager), patience, then = std::move(then)] {
    // Each round passes on less patience: 3.0, 2.9, 2.8 and so on. Polling through the queue
    // instead of looping leaves the main queue free to handle the click being waited for.
    whenRowsShown(manager, patience - kRowsPollSeconds, then);
  });
}

}  // namespace

void addChevronCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("chevron", "chevron [right]", "click the chevron as the user would (right: a right click)",
                     [output, manager](const std::vector<std::string>& args, Console::Done done) {
                       const bool right = args.size() == 2 && args[1] == "right";
                       // A second word other than "right" is refused instead of being treated as a
                       // left click.
                       if (args.size() > 2 || (args.size() == 2 && !right)) {
                         output("usage: chevron [right]");
                         done();
                         return;
                       }
                       const auto middle = chevronMiddle(manager());
                       if (!middle) {
                         output("the chevron is not on the bar");
                         done();
                         return;
                       }
                       output(std::string(right ? "right-clicked" : "clicked") + " the chevron");
                       // A click may open a menu that tracks until it closes; the console goes on
                       // meanwhile, once the click and a first overflow read have had their turn.
                       platform::MainQueue::asyncAfter(kSettleSeconds, std::move(done));
                       platform::MainQueue::async([point = *middle, right] {
                         sim::Driver().postClick(point, right ? sim::MouseButton::right : sim::MouseButton::left);
                       });
                     });
  console.addCommand("style", "style list|floating|inmenu", "how a chevron click shows the hidden icons",
                     [output, manager](const std::vector<std::string>& args, Console::Done done) {
                       // The stored numbers are 0 for list, 1 for inmenu and 2 for floating, which
                       // is not the order of the usage text. A wrong word or word count leaves the
                       // value empty and leads to the usage line.
                       const std::optional<int> value = args.size() != 2    ? std::nullopt
                                                        : args[1] == "list"     ? std::optional(0)
                                                        : args[1] == "floating" ? std::optional(2)
                                                        : args[1] == "inmenu"   ? std::optional(1)
                                                                                : std::nullopt;
                       if (!value) {
                         output("usage: style list|floating|inmenu");
                         done();
                         return;
                       }
                       AppSettings& settings = AppSettings::shared();
                       // Stored before anyone is told, so that whatever reacts below can already
                       // read the new style.
                       settings.store().set("settings.hiddenIconsStyle", platform::Value(*value));
                       if (settings.onHiddenIconsStyleChange) {
                         settings.onHiddenIconsStyleChange();
                       } else {
                         // Only when no change callback is set is the manager told directly;
                         // otherwise the callback alone carries the change.
                         manager().applyControlInteraction();
                       }
                       output("hidden icons show as " + args[1]);
                       done();
                     });
  console.addCommand("rows", "rows", "list what the chevron's open panel, strip or menu shows",
                     [output, manager](const std::vector<std::string>&, Console::Done done) {
                       // Reads what is open at this moment and neither clicks nor waits, so it can
                       // follow a `chevron` command while a menu is still tracking.
                       const auto titles = openTitles(manager());
                       if (titles.empty()) output("  nothing is open under the chevron");
                       for (const auto& title : titles) output("  " + title);
                       done();
                     });
  console.addCommand(
      "panel", "panel rows [FILE.png]", "open the chevron's rows panel with a click on the chevron (and picture it)",
      [output, manager, &console](const std::vector<std::string>& args, Console::Done done) {
        if (args.size() < 2 || args[1] != "rows") {
          // The last of the chained panel commands: name every panel the chain opens.
          output(console.usageLine("panel"));
          return done();
        }
        if (args.size() > 3) {
          output("usage: panel rows [FILE.png]");
          return done();
        }
        std::optional<std::string> file;
        if (args.size() == 3) file = args[2];
        DodiRerManagerController& controller = manager();
        // A panel that is already up is described without another click. This comes before the
        // style check, so an open panel is listed whatever the style is now.
        if (rowsPanelShown(controller)) {
          describeRowsPanel(*controller.chevronMenu().rowsPanel(), "rows panel", output, file);
          return done();
        }
        const HiddenIconsStyle style = controller.hooks.hiddenIconsStyle();
        // Checked before clicking, so that a command asking for rows does not open a strip or a
        // menu instead.
        if (style != HiddenIconsStyle::list) {
          output("hidden icons show as " + styleWord(style) + ", not as rows (style list shows them as rows)");
          return done();
        }
        const auto middle = chevronMiddle(controller);
        if (!middle) {
          output("the chevron is not on the bar");
          return done();
        }
        // Queued to run after this handler returns; the point is copied because the local optional
        // will be gone.
        platform::MainQueue::async([point = *middle] { sim::Driver().postClick(point); });
        // The lambda is mutable so that done can be moved on into the inner callback; in a const
        // closure the move would silently become a copy.
        platform::MainQueue::asyncAfter(kSettleSeconds, [output, manager, file, done = std::move(done)]() mutable {
          whenRowsShown(manager, kRowsPatienceSeconds, [output, manager, file, done = std::move(done)] {
            DodiRerManagerController& controller = manager();
            // The wait ends the same way on success and on timeout, so there may still be no panel
            // here. The controller is fetched afresh, since up to a few seconds have passed.
            if (controller.chevronMenu().rowsPanel()) {
              describeRowsPanel(*controller.chevronMenu().rowsPanel(), "rows panel", output, file);
            } else {
              output("rows panel did not open");
            }
            done();
          });
        });
      });
}
