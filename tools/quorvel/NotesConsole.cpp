/*
 * Adds the `notes` console command, which works on two levels. `seed`, `list` and `access` deal
 * with the simulated Notes and its Automation permission, with `list` reading through a bridge of
 * its own; the feature verbs drive the program's own Notes controller by simulated clicks and key
 * presses. Since those take effect later, the feature verbs describe the popover or command panel
 * from a step on the main queue. Every route ends by calling done or handing it on, and words that
 * fit no verb print the usage.
 */
#include "tools/quorvel/NotesConsole.h"

#include "tools/quorvel/NotesViewsConsole.h"
#include "tools/quorvel/OwnButtonPoint.h"

#include "app/AppSettings.h"
#include "app/RowsPanelController.h"
#include "launch/AppDelegate.h"
#include "notes/AppleNotesBridge.h"
#include "notes/NotesAccessOffView.h"
#include "notes/NotesController.h"
#include "notes/NotesListRowCell.h"
#include "notes/NotesPopoverViewController.h"
#include "notes/NotesPreviewTextView.h"
#include "notes/NotesRows.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: notes seed | notes list | notes panel | notes access grant|deny|ask | notes open | notes hotkey | "
    "notes popover [FILE.png] | notes commands";
// Long enough for a list read of the simulated Notes to come back.
constexpr double kSettleSeconds = 0.3;

// Adds to what is already there: it clears nothing first, so a second run puts in the same notes
// again.
void seed(Console::Output& output) {
  sim::Driver driver;
  // One reading of the clock serves all the notes, so their ages differ by exact steps: 0, 3600,
  // 7200 and 86400 back from now.
  const platform::Date now = platform::Clock::now();
  driver.addNote("<div>Groceries</div><div>eggs, milk and bread</div>", now);
  driver.addNote("<div><h1>Trip plans</h1></div><div><b>Flights</b> booked for <i>Friday</i></div>", now - 3600);
  // The returned id is kept because the attachment count is set on the note afterwards; the locked
  // note below works the same way.
  const std::string receipts = driver.addNote("<div>Receipts</div><div>the scanned copy is attached</div>", now - 7200);
  driver.setNoteAttachments(receipts, 1);
  const std::string locked = driver.addNote("<div>Door codes</div><div>kept behind a password</div>", now - 86400);
  driver.setNoteLocked(locked, true);
  // With consent already granted, a following `notes list` can read the notes without asking.
  driver.setNotesAutomation(sim::AutomationConsent::granted);
  output("notes: 4 sample notes in Notes; Automation granted");
}

// The first callback only reports that consent is being asked for; the second one gets the result
// and ends the command. The bridge is passed by reference and is kept alive by the registered
// command.
void list(AppleNotesBridge& bridge, Console::Output output, Console::Done done) {
  bridge.fetchNotes([output] { output("notes: macOS asks for Notes automation"); },
                    [output, done](const AppleNotesBridge::Fetch& fetch) {
                      // A denied fetch stops here, so it isn't mistaken for an empty list, which
                      // prints `no notes`.
                      if (fetch.denied) {
                        output("denied");
                        return done();
                      }
                      const std::vector<NotesRow> rows = appleNotesRows(fetch.notes, "");
                      if (rows.empty()) output("no notes");
                      for (const NotesRow& row : rows) {
                        // A locked row titled Door codes with no preview prints as `[locked] Door
                        // codes`; the dash appears only when there is a preview to follow it.
                        output((row.locked ? "[locked] " : "") + row.title + (row.preview.empty() ? "" : " — " + row.preview));
                      }
                      done();
                    });
}

// Hidden wins over disabled: a button that is both shows only `(hidden)`.
std::string buttonState(const platform::Button& button) {
  if (button.isHidden()) return button.title() + " (hidden)";
  return button.title() + (button.isEnabled() ? "" : " (disabled)");
}

// Prints the page the popover is on, list or editor, and not both. The window is checked along
// with isShown because its frame is read next.
void describePopover(NotesController& notes, const Console::Output& output) {
  platform::Popover& popover = notes.popover();
  if (!popover.isShown() || !popover.window()) {
    output("notes popover: closed");
    return;
  }
  const platform::Rect frame = popover.window()->frame();
  NotesPopoverViewController& editor = notes.editor();
  // The page is told from the editor container alone: hidden means the list is showing.
  const bool onList = editor.editorContainer().isHidden();
  // A 360 by 420 popover at 900, 24 showing the list starts `notes popover at 900,24 360x420,
  // list`. Any opening that wasn't at the pointer is printed as under a button.
  output("notes popover at " + std::to_string(static_cast<int>(frame.minX())) + "," +
         std::to_string(static_cast<int>(frame.minY())) + " " + std::to_string(static_cast<int>(frame.width())) + "x" +
         std::to_string(static_cast<int>(frame.height())) + (onList ? ", list" : ", editor") +
         (notes.lastOpenedFrom().kind == NotesController::OpenedFrom::Kind::pointer ? " at the pointer" : " under a button"));
  if (onList) {
    output("  search \"" + editor.searchField().stringValue() + "\" (" + editor.searchField().placeholderString() + ")");
    if (!editor.emptyLabel().isHidden()) output("  " + editor.emptyLabel().stringValue());
    if (!editor.accessOff().isHidden()) output("  [access off] " + editor.accessOff().text().stringValue());
    const int selected = editor.tableView().selectedRow();
    for (int row = 0; row < editor.tableView().numberOfRows(); ++row) {
      // A row can exist without a cell, so the loop goes by the row count and marks such rows
      // `(out of view)` rather than leaving them out.
      const platform::View* cell = editor.tableView().viewAtRow(row);
      output(std::string(row == selected ? "> " : "  ") + (cell ? cell->describe() : std::string("(out of view)")));
    }
    output("  [" + editor.newNoteButton().title() + "] [" + editor.openNotesButton().title() + "]");
    return;
  }
  output("  [" + editor.backButton().title() + "] [" + buttonState(editor.saveButton()) + "] [" +
         editor.openInNotesButton().title() + "]" + (editor.textView().isEditable() ? " editable" : " read-only"));
  output("  text: " + editor.textView().string());
  // These parts are printed only when there is something to see, so a missing line means a hidden
  // bar or an empty status.
  if (!editor.appendBar().isHidden()) output("  [" + editor.appendField().placeholderString() + "] [Add]");
  if (!editor.statusLabel().stringValue().empty()) output("  status: " + editor.statusLabel().stringValue());
}

// The middle of the Notes icon in global space (top-left of the main display, y down).
std::optional<platform::Point> iconPoint(NotesController& notes) {
  // An empty result means the icon can't be clicked; the callers then print a message and end the
  // command.
  return ownButtonMiddle(notes.statusItem() ? notes.statusItem()->button() : nullptr);
}

// The popover and command-panel verbs, on the program's own Notes feature.
void runFeatureVerb(const std::string& verb, const std::vector<std::string>& args,
                    const std::function<AppDelegate&()>& delegate, const Console::Output& output, Console::Done done) {
  // Nothing here turns the feature on: with no controller the verb only says so.
  NotesController* notes = delegate().notesController();
  if (!notes) {
    output("notes: the feature is off");
    return done();
  }
  // Shared ending for the verbs that act on the popover. It asks the delegate for the controller
  // again after the wait, since the one from before may be gone; in that case the description is
  // left out, but the picture and the finish still happen.
  auto describeLater = [delegate, output](double seconds, Console::Done finished, std::optional<std::string> picture) {
    platform::MainQueue::asyncAfter(seconds, [delegate, output, finished = std::move(finished), picture] {
      if (NotesController* again = delegate().notesController()) describePopover(*again, output);
      if (picture) {
        const auto written = sim::Driver().snapshotPng(0, *picture);
        output(written ? "wrote " + *picture : "could not write " + *picture + ": " + written.error());
      }
      finished();
    });
  };
  // A click on the icon: it opens the popover, or closes a shown one.
  if (verb == "open" || verb == "commands") {
    const auto point = iconPoint(*notes);
    if (!point) {
      output("notes: the status item has no place on screen");
      return done();
    }
    // The same click on the icon serves both verbs; only the mouse button differs, right for the
    // command panel and left for the popover.
    const bool right = verb == "commands";
    sim::Driver().postClick(*point, right ? sim::MouseButton::right : sim::MouseButton::left);
    if (!right) return describeLater(kSettleSeconds, std::move(done), std::nullopt);
    // The panel is read one queue turn after the click, not after the settling delay used for the
    // popover.
    platform::MainQueue::async([delegate, output, done = std::move(done)] {
      NotesController* again = delegate().notesController();
      if (again && again->commandPanel().shown) {
        // Separators print as dashes, so the output keeps the panel's grouping.
        for (const auto& row : again->commandPanel().currentRows()) output(row.isSeparator ? "  ---" : "  " + row.title);
      } else {
        output("notes commands: closed");
      }
      done();
    });
    return;
  }
  if (verb == "hotkey") {
    const AppSettings& settings = AppSettings::shared();
    // The key comes from the user's settings, so the verb follows a changed hot key. The code is
    // narrowed to 16 bits for the press, while the modifiers stay 64 bits wide.
    const auto code = static_cast<std::uint32_t>(settings.notesHotkeyKeyCode());
    const auto flags = static_cast<std::uint64_t>(settings.integer("settings.notesHotkeyModifiers"));
    // Pressed on the keyboard, as the user does: the registered hot key takes it.
    sim::Driver().pressKey(static_cast<std::uint16_t>(code), flags);
    return describeLater(kSettleSeconds, std::move(done), std::nullopt);
  }
  // popover [FILE.png]: opens the popover as a click on the icon does when it is closed, and
  // leaves an open one open, as the other features' popover verbs do.
  const std::optional<std::string> picture = args.size() == 3 ? std::optional(args[2]) : std::nullopt;
  // A click would close a shown popover, so none is sent. The zero delay still goes through the
  // main queue, so this path ends in the same way as the one that opens it.
  if (notes->popover().isShown()) return describeLater(0, std::move(done), picture);
  const auto point = iconPoint(*notes);
  if (!point) {
    output("notes: the status item has no place on screen");
    return done();
  }
  sim::Driver().postClick(*point, sim::MouseButton::left);
  describeLater(kSettleSeconds, std::move(done), picture);
}

}  // namespace

void addNotesCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  // One bridge serves every `notes list`. The command's closure shares ownership, so it outlives
  // this function and any single read.
  auto bridge = std::make_shared<AppleNotesBridge>();
  console.addCommand("notes", "notes seed|list|panel|access grant|deny|ask|open|hotkey|popover [FILE.png]|commands",
                     "sample notes in the simulated Notes, a list read through the bridge, the Automation permission, "
                     "and the Notes popover opened by its status item or hot key",
                     [output, bridge, delegate](const std::vector<std::string>& args, Console::Done done) mutable {
                       const std::string verb = args.size() >= 2 ? args[1] : "";
                       // The word count is part of the match: `notes open` runs, while `notes open
                       // now` has three words and falls through to the usage.
                       const bool featureVerb = ((verb == "open" || verb == "hotkey" || verb == "commands") && args.size() == 2) ||
                                                (verb == "popover" && (args.size() == 2 || args.size() == 3));
                       if (featureVerb) return runFeatureVerb(verb, args, delegate, output, std::move(done));
                       if (verb == "seed" && args.size() == 2) {
                         seed(output);
                         return done();
                       }
                       // The done callback is handed over, because the list may come back after
                       // this action has returned.
                       if (verb == "list" && args.size() == 2) return list(*bridge, output, std::move(done));
                       if (verb == "panel" && args.size() == 2) return runNotesPanelCommand(output, std::move(done));
                       if (verb == "access" && args.size() == 3) {
                         const std::string& choice = args[2];
                         // An unknown choice gives no consent value, changes nothing and falls
                         // through to the usage below.
                         const auto consent = choice == "grant"  ? std::optional(sim::AutomationConsent::granted)
                                              : choice == "deny" ? std::optional(sim::AutomationConsent::denied)
                                              : choice == "ask"  ? std::optional(sim::AutomationConsent::notAsked)
                                                                 : std::nullopt;
                         if (consent) {
                           sim::Driver().setNotesAutomation(*consent);
                           output("notes access: " + choice);
                           return done();
                         }
                       }
                       output(kUsage);
                       done();
                     });
}
