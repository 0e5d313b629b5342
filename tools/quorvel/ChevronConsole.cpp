#include "tools/quorvel/ChevronConsole.h"

#include "app/AppSettings.h"
#include "app/RowsPanelController.h"
#include "menu-bar/DodiRerManagerController.h"
#include "menu-bar/DodiRerRowView.h"
#include "menu-bar/HiddenIconStripPanelController.h"
#include "menu-bar/HiddenIconStripView.h"
#include "platform/Defaults.h"
#include "platform/Geometry.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/sim/Driver.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kSettleSeconds = 0.3;

// The chevron's middle in global points (top-left of the main display, y down).
std::optional<platform::Point> chevronMiddle(const DodiRerManagerController& manager) {
  const platform::StatusButton* button = manager.controlItem ? manager.controlItem->button() : nullptr;
  const auto frame = button ? button->frameOnScreen() : std::nullopt;
  const auto screens = platform::Screens::all();
  if (!frame || screens.empty()) return std::nullopt;
  const platform::Rect global = platform::ScreenSpace::globalFromAppKit(*frame, screens.front().frame.height());
  return platform::Point{global.midX(), global.midY()};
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
      for (const auto& cell : strip->cells()) titles.push_back("[" + cell.name + "]");
    } else {
      titles.push_back(item.title());
    }
  }
  return titles;
}

}  // namespace

void addChevronCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager) {
  console.addCommand("chevron", "chevron [right]", "click the chevron as the user would (right: a right click)",
                     [output, manager](const std::vector<std::string>& args, Console::Done done) {
                       const bool right = args.size() == 2 && args[1] == "right";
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
                       settings.store().set("settings.hiddenIconsStyle", platform::Value(*value));
                       if (settings.onHiddenIconsStyleChange) {
                         settings.onHiddenIconsStyleChange();
                       } else {
                         manager().applyControlInteraction();
                       }
                       output("hidden icons show as " + args[1]);
                       done();
                     });
  console.addCommand("rows", "rows", "list what the chevron's open panel, strip or menu shows",
                     [output, manager](const std::vector<std::string>&, Console::Done done) {
                       DodiRerManagerController& controller = manager();
                       std::vector<std::string> titles;
                       if (controller.rowsPanel && controller.rowsPanel->shown) {
                         for (const auto& shown : controller.rowsPanel->displayRows) {
                           titles.push_back(shown.row.isSeparator ? "---" : shown.row.title);
                         }
                       } else if (controller.stripPanel && controller.stripPanel->isShown() &&
                                  controller.stripPanel->stripView()) {
                         for (const auto& cell : controller.stripPanel->stripView()->cells()) titles.push_back(cell.name);
                       } else if (const platform::Menu* open = platform::Menu::trackingMenu()) {
                         titles = menuTitles(*open);
                       }
                       if (titles.empty()) output("  nothing is open under the chevron");
                       for (const auto& title : titles) output("  " + title);
                       done();
                     });
}
