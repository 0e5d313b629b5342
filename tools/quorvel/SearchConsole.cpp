/*
 * Drives quick search through the delegate's controller and simulated typing, then prints what the
 * panel holds. The work is spread over turns of the main queue: open now, type on the next turn,
 * list on the one after. The command counts as finished only once the listing is out, so its
 * completion callback travels through both queued steps.
 */
#include "tools/quorvel/SearchConsole.h"

#include "launch/AppDelegate.h"
#include "platform/MainQueue.h"
#include "platform/SearchField.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/sim/Driver.h"
#include "search/QuickSearchController.h"
#include "search/QuickSearchPanel.h"
#include "search/QuickSearchPanelController.h"
#include "search/ScopeChipView.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The words after the command, joined by spaces, each "\s" made a space.
std::string typedText(const std::vector<std::string>& args) {
  // The first argument is the command word, so joining starts at index 1. Typing `search a b\sc`
  // gives "a b c". The search for "\s" resumes just after each inserted space, so "\s\s" becomes
  // two spaces.
  std::string text;
  for (std::size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
  for (std::size_t at = text.find("\\s"); at != std::string::npos; at = text.find("\\s", at + 1)) text.replace(at, 2, " ");
  return text;
}

// Prints the panel's place, text and scope, then its rows and footer. It reads the panel as it
// stands, so it must run after the typing has been handled.
void describe(QuickSearchPanelController& panel, const Console::Output& output) {
  if (!panel.shown) {
    output("the search panel is closed");
    return;
  }
  const platform::Rect frame = panel.panel().frame();
  std::string head = "search panel at " + std::to_string(static_cast<int>(frame.minX())) + "," +
                     std::to_string(static_cast<int>(frame.minY())) + " size " + std::to_string(static_cast<int>(frame.width())) +
                     "x" + std::to_string(static_cast<int>(frame.height())) + ", text \"" + panel.searchField().stringValue() + "\"";
  if (panel.activeScopeID) head += ", scope " + panel.scopeChip().label().stringValue();
  output(head);
  const int selected = panel.tableView().selectedRow();
  int number = 0;
  // The index counts headers as well as items, because the table's selected row is compared with
  // it directly.
  for (int i = 0; i < static_cast<int>(panel.displayRows.size()); ++i) {
    const auto& row = panel.displayRows[static_cast<std::size_t>(i)].row;
    if (const auto* header = std::get_if<UnifiedSearchRow::Header>(&row)) {
      output("  [" + header->title + "]");
      continue;
    }
    // A row that is not a header must be an item; std::get throws on any other alternative.
    const auto& item = std::get<UnifiedSearchRow::Item>(row);
    std::string line = (i == selected ? "> " : "  ") + item.title;
    if (item.subtitle) line += "  (" + *item.subtitle + ")";
    // Headers do not use up a number, so for a header followed by two items the items get ⌘1 and
    // ⌘2. Items after the ninth are listed without a shortcut.
    if (++number <= 9) line += "  \u2318" + std::to_string(number);
    output(line);
  }
  // With no item rows the panel's own empty label stands in for them; the footer follows in either
  // case.
  if (panel.itemRowIndices.empty()) output("  " + panel.emptyLabel().stringValue());
  output("  " + panel.footer().stringValue());
}

}  // namespace

void addSearchCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  console.addCommand("search", "search [TEXT…]", "open quick search as its hot key does and type the text (\\s: a space)",
                     [output, delegate](const auto& args, Console::Done done) {
                       QuickSearchController* search = delegate().quickSearchController();
                       if (!search) {
                         output("search: quick search is not running");
                         return done();
                       }
                       // A panel that is already open is not opened again, so the text is typed
                       // into it as it is.
                       if (!search->panelController().shown) search->openPanel(nullptr);
                       const std::string text = typedText(args);
                       // Both queued closures share this one callback through the pointer, and the
                       // inner one calls it once after the listing.
                       auto finish = std::make_shared<Console::Done>(std::move(done));
                       // The opening runs on the next turn; the typing after it.
                       (void)platform::MainQueue::async([search, text, output, finish] {
                         // Without text no keys are sent, and the command just lists the panel.
                         if (!text.empty()) sim::Driver().typeText(text);
                         (void)platform::MainQueue::async([search, output, finish] {
                           describe(search->panelController(), output);
                           (*finish)();
                         });
                       });
                     });
}
