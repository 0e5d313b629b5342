/*
 * Opens the settings or welcome window through the delegate, waits a moment and describes what
 * came up. The settings report runs from the window's title and size through the sidebar to the
 * selected pane, whose view tree is flattened into lines of text with the controls' states
 * appended. The windows are looked up again after the wait, because they may not exist by then.
 * Each path through a command ends by calling its completion callback.
 */
#include "tools/quorvel/SettingsConsole.h"

#include "launch/AppDelegate.h"
#include "platform/Button.h"
#include "platform/MainQueue.h"
#include "platform/PopUpButton.h"
#include "platform/SecureTextField.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSidebarViewController.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SettingsWindowController.h"
#include "settings/WelcomePresenter.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Time in seconds between asking for a window and reading it. Both commands use it, and neither
// reports anything about its window sooner.
constexpr double kSettleSeconds = 0.3;

// Joins the pane names with "|" for the usage line. They come from the list of tabs, so a tab
// added there appears in the usage too.
std::string paneNames() {
  std::string names;
  for (const PreferencesTab tab : kAllPreferencesTabs) names += (names.empty() ? "" : "|") + std::string(preferencesTabName(tab));
  return names;
}

// The pane's texts and controls, top to bottom, one a line.
void describeControls(const platform::View& view, std::vector<std::string>& lines) {
  // A hidden view ends the walk here, so its subviews are left out as well.
  if (view.isHidden()) return;
  if (const auto* toggle = dynamic_cast<const platform::Switch*>(&view)) {
    // A control's state is added to the latest text line, which serves as its label: the text
    // "Sounds" followed by a switch that is on gives "  Sounds  [on]". Two controls after one text
    // both land on its line, and a control that comes before any text is not printed.
    if (!lines.empty()) lines.back() += toggle->isOn() ? "  [on]" : "  [off]";
    return;
  }
  if (const auto* menu = dynamic_cast<const platform::PopUpButton*>(&view)) {
    // A pull-down menu shows its first item as its title, so that one is printed; a pop-up menu,
    // or a pull-down without items, prints its selected title.
    const bool titled = menu->pullsDown() && !menu->itemTitles().empty();
    if (!lines.empty()) lines.back() += "  [" + (titled ? menu->itemTitles().front() : menu->titleOfSelectedItem()) + " ▾]";
    return;
  }
  if (const auto* button = dynamic_cast<const platform::Button*>(&view)) {
    // A check box prints its tick and its title; other buttons print the title alone.
    if (button->buttonType() == platform::ButtonType::checkBox) {
      const bool ticked = button->state() == platform::ControlState::on;
      if (!lines.empty()) lines.back() += std::string("  [") + (ticked ? "x" : " ") + "] " + button->title();
      return;
    }
    if (!lines.empty()) lines.back() += "  [" + button->title() + "]";
    return;
  }
  if (const auto* popup = dynamic_cast<const platform::PopUpButton*>(&view)) {
    if (!lines.empty()) lines.back() += "  [" + popup->titleOfSelectedItem() + "]";
    return;
  }
  // A secret typed into a secure field is never printed.
  if (dynamic_cast<const platform::SecureTextField*>(&view)) return;
  // Secure fields have already returned above, and this order must stay, or a secure field that
  // also counts as a text field would have its value printed. Empty texts add no line, so a
  // control after one joins the text before it.
  if (const auto* text = dynamic_cast<const platform::TextField*>(&view)) {
    if (!text->stringValue().empty()) lines.push_back("  " + text->stringValue());
    return;
  }
  // Only views that matched none of the kinds above are walked into, in the order of their
  // subviews. A control's inner views therefore add no lines of their own.
  for (const auto& child : view.subviews()) describeControls(*child, lines);
}

// Prints the window, sidebar and selected pane in that order. The window pointer is used
// unchecked, so the controller must already have its window.
void describeWindow(SettingsWindowController& controller, const Console::Output& output) {
  platform::Window& window = *controller.window();
  const platform::Rect frame = window.frame();
  output("window \"" + window.title() + "\" " + std::to_string(static_cast<int>(frame.width())) + "x" +
         std::to_string(static_cast<int>(frame.height())) + (window.isVisible() ? " shown" : " hidden"));
  SettingsSidebarViewController& sidebar = controller.split().sidebar();
  std::string rows;
  for (int i = 0; i < static_cast<int>(sidebar.rows().size()); ++i) {
    const auto& row = sidebar.rows()[static_cast<std::size_t>(i)];
    // The row's value holds either a group title or a tab, and std::get throws on the wrong one,
    // so the group test must come first. Groups appear in brackets and the selected row gets a
    // star, as in "[Title], *Label".
    std::string name = row.isGroup() ? "[" + std::get<std::string>(row.value) + "]"
                                     : std::string(preferencesTabLabel(std::get<PreferencesTab>(row.value)));
    if (sidebar.table().selectedRow() == i) name = "*" + name;
    rows += (rows.empty() ? "" : ", ") + name;
  }
  output("sidebar: " + rows);
  const PreferencesTab tab = controller.selectedTab();
  output(std::string("pane ") + preferencesTabName(tab) + ":");
  std::vector<std::string> lines;
  // The pane may be null, in which case the heading above stands with no lines under it.
  if (platform::View* pane = controller.split().detail().pane(tab)) describeControls(*pane, lines);
  for (const auto& line : lines) output(line);
}

}  // namespace

void addSettingsCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app) {
  console.addCommand(
      "settings", "settings [PANE] [FILE.png]", "open the settings window on a pane (and picture the display)",
      [output, app](const std::vector<std::string>& args, Console::Done done) {
        const std::string usage = "usage: settings [" + paneNames() + "] [FILE.png]";
        // The command word counts as an argument, so three means a pane and a file. A file can
        // therefore be given only after a pane name.
        if (args.size() > 3) {
          output(usage);
          return done();
        }
        std::optional<PreferencesTab> tab = PreferencesTab::general;
        if (args.size() >= 2) tab = preferencesTabNamed(args[1].c_str());
        // Reached with no value only when a name was typed that matches no pane; without an
        // argument the general tab stands.
        if (!tab) {
          output(usage);
          return done();
        }
        std::optional<std::string> file;
        if (args.size() == 3) file = args[2];
        app().openSettings(*tab);
        platform::MainQueue::asyncAfter(kSettleSeconds, [output, app, file, done = std::move(done)] {
          // Locking the weak pointer keeps the controller alive while it is described, and yields
          // null if the window has gone.
          auto controller = app().settingsWindow().lock();
          if (!controller) {
            output("the settings window did not open");
            return done();
          }
          describeWindow(*controller, output);
          // The picture comes after the description, so a failed write still leaves the text
          // printed.
          if (file) {
            const auto written = sim::Driver().snapshotPng(0, *file);
            output(written ? "wrote " + *file : "could not write " + *file + ": " + written.error());
          }
          done();
        });
      });
  console.addCommand("welcome", "welcome", "present the welcome walk-through, as Show Welcome Screen does",
                     [output, app](const std::vector<std::string>& args, Console::Done done) {
                       if (args.size() != 1) {
                         output("usage: welcome");
                         return done();
                       }
                       app().presentWelcome();
                       platform::MainQueue::asyncAfter(kSettleSeconds, [output, app, done = std::move(done)] {
                         const auto& presenter = app().welcomePresenter();
                         // The presenter may be missing, or be there without a controller; both
                         // are reported as a window that did not open.
                         if (!presenter || !presenter->controller()) {
                           output("the welcome window did not open");
                           return done();
                         }
                         output(std::string("welcome card ") + std::string(WelcomeFlow::name(presenter->state())));
                         done();
                       });
                     });
}
