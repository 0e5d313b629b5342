/*
 * Acts as another application that copies something, and then shows what the clipboard history
 * made of it. The copy commands each fill one sim::PasteboardCopy and hand it to a shared helper,
 * which posts it and holds back done until a poll interval has passed, so that a following
 * `clipboard` line can find the entry. The `clipboard` command asks the delegate for the
 * controller at each run, works the panel with simulated clicks and keys, and describes the result
 * on a later turn of the main queue. Each path through a handler calls done once, directly or from
 * a queued block.
 */
#include "tools/quorvel/ClipboardConsole.h"

#include "tools/quorvel/OwnButtonPoint.h"

#include "app/AppSettings.h"
#include "app/GlobalHotKey.h"
#include "app/PowerMonitor.h"
#include "app/RowsPanelController.h"
#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardPanel.h"
#include "clipboard/ClipboardPanelController.h"
#include "clipboard/ClipboardSummaryLogic.h"
#include "clipboard/ClipboardTableView.h"
#include "launch/AppDelegate.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/Screen.h"
#include "platform/SearchField.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimPasteboard.h"

#include <string>
#include <vector>

namespace {

// 64 MiB, the limit given to the file read of `copy-image`.
constexpr std::size_t kLargestPicture = 64u * 1024 * 1024;

// Starts at index 1 to leave out the command's name and puts one space between words. The console
// splits a line at blanks, so a run of spaces is not kept: `copy a   b` arrives as copy, a, b and
// gives the text "a b".
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
  return text;
}

// The copy is on the pasteboard; the command ends once the watch had one poll to see it.
void copyThenLetItPoll(const sim::PasteboardCopy& copy, Console::Done done) {
  // Posted before the wait is set, so the whole interval lies after the copy.
  sim::Driver().anotherApplicationCopies(copy);
  // The wait follows the power mode at the moment of the copy. If the scaled interval came to 1.2
  // s, done would run after 1.25 s; the extra 0.05 s lets a poll that is due just at the end of
  // the interval go first.
  const auto interval = PowerModeMath::scaledInterval(0.6, PowerMonitor::shared().mode());
  platform::MainQueue::asyncAfter(interval + 0.05, std::move(done));
}

// Prints the entries in the order the store gives them, one line each, ending in "1 copy" or, say,
// "3 copies". The loop prints nothing for an empty history, so that case has a line of its own.
void listHistory(ClipboardController& clipboard, const Console::Output& output) {
  const auto entries = clipboard.store().displayEntries(std::nullopt, std::nullopt);
  if (entries.empty()) output("clipboard: empty");
  for (const ClipboardEntry& entry : entries) {
    // Each flag brings its own leading space, so an entry with no flags leaves no gap before its
    // preview.
    std::string flags;
    if (entry.isSnippet) flags += " snippet";
    if (entry.pinned) flags += " pinned";
    output("clipboard: " + std::string(rawValue(entry.kind)) + flags + " \"" + ClipboardSummaryLogic::preview(entry) + "\" " +
           std::to_string(entry.numberOfCopies) + (entry.numberOfCopies == 1 ? " copy" : " copies"));
  }
}

// The middle of the clipboard icon in global space (top-left of the main display, y down).
std::optional<platform::Point> iconPoint(ClipboardController& clipboard) {
  // With no status item a null button is passed on; the caller reads an empty result as an icon
  // that has no place to click.
  return ownButtonMiddle(clipboard.statusItem() ? clipboard.statusItem()->button() : nullptr);
}

// A closed panel gives one line and none of its views are read. For an open one the casts cut the
// frame to whole points, so 10.9 prints as 10.
void describePanel(ClipboardPanelController& panel, const Console::Output& output) {
  if (!panel.shown) {
    output("clipboard panel: closed");
    return;
  }
  const platform::Rect frame = panel.panel().frame();
  output("clipboard panel at " + std::to_string(static_cast<int>(frame.minX())) + "," +
         std::to_string(static_cast<int>(frame.minY())) + " " + std::to_string(static_cast<int>(frame.width())) + "x" +
         std::to_string(static_cast<int>(frame.height())) + ", query \"" + panel.searchField().stringValue() + "\"");
  if (!panel.emptyLabel().isHidden()) output("  " + panel.emptyLabel().stringValue());
  // Only the rows in view have views; the others are counted.
  const int selected = panel.selectedRow();
  const int count = panel.tableView().numberOfRows();
  // The range is half open: `last` is one past the final row in view. With 30 rows and a range of
  // 5 to 15 this prints "(5 rows above)", rows 5 to 14 and "(15 rows below)".
  const auto [first, last] = panel.tableView().rowsInView();
  if (first > 0) output("  (" + std::to_string(first) + " rows above)");
  for (int row = first; row < last; ++row) {
    // A row without a view still gets a line, with "?" in it, so the printed lines keep matching
    // the row numbers.
    const platform::View* cell = panel.tableView().viewAtRow(row);
    output(std::string(row == selected ? "> " : "  ") + (cell ? cell->describe() : std::string("?")));
  }
  if (last < count) output("  (" + std::to_string(count - last) + " rows below)");
  output("  " + panel.footer().stringValue());
}

void describeCommands(ClipboardController& clipboard, const Console::Output& output) {
  // hasCommandPanel is asked first, so commandPanel is not called while there is no such panel.
  if (!clipboard.hasCommandPanel() || !clipboard.commandPanel().shown) {
    output("clipboard commands: closed");
    return;
  }
  for (const auto& row : clipboard.commandPanel().currentRows()) output(row.isSeparator ? "  ---" : "  " + row.title);
}

}  // namespace

// The handlers run long after this function has returned, so they hold copies of `output` and
// `delegate`. `delegate` is a function, called only when a command runs, not while the commands
// are being added.
void addClipboardCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  console.addCommand("copy", "copy TEXT", "another application copies a text", [output](const auto& args, Console::Done done) {
    if (args.size() < 2) {
      output("usage: copy TEXT");
      return done();
    }
    sim::PasteboardCopy copy;
    copy.text = joined(args);
    copyThenLetItPoll(copy, std::move(done));
  });
  console.addCommand("copy-secret", "copy-secret TEXT", "another application copies a text marked concealed",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() < 2) {
                         output("usage: copy-secret TEXT");
                         return done();
                       }
                       sim::PasteboardCopy copy;
                       copy.text = joined(args);
                       // The text is passed just as `copy` passes it; this marker type beside it
                       // is the only difference between the two commands.
                       copy.markerTypes = {"org.nspasteboard.ConcealedType"};
                       copyThenLetItPoll(copy, std::move(done));
                     });
  console.addCommand("copy-image", "copy-image FILE", "another application copies the picture in a PNG or TIFF file",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() != 2) {
                         output("usage: copy-image FILE");
                         return done();
                       }
                       // On a failed read the command ends before any copy is posted, so the
                       // pasteboard keeps what it held.
                       auto bytes = platform::Files::read(args[1], kLargestPicture);
                       if (!bytes) {
                         output("copy-image: cannot read " + bytes.error().message);
                         return done();
                       }
                       sim::PasteboardCopy copy;
                       // The kind is taken from the first bytes, not from the file's name: a PNG
                       // that is called photo.tiff is still copied as a PNG.
                       if (bytes->starts_with("\x89PNG")) {
                         // A TIFF file begins with II or MM for its byte order, then the number 42
                         // in that order. Both headers hold a zero byte, so the length 4 is given;
                         // without it the views would end at the zero and the second would match
                         // anything that starts with MM.
                         copy.png = std::move(*bytes);
                       } else if (bytes->starts_with(std::string_view("II*\0", 4)) || bytes->starts_with(std::string_view("MM\0*", 4))) {
                         copy.tiff = std::move(*bytes);
                       } else {
                         output("copy-image: " + args[1] + " is neither a PNG nor a TIFF picture");
                         return done();
                       }
                       copyThenLetItPoll(copy, std::move(done));
                     });
  console.addCommand("copy-files", "copy-files PATH…", "another application copies a list of files",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() < 2) {
                         output("usage: copy-files PATH…");
                         return done();
                       }
                       sim::PasteboardCopy copy;
                       // Each word after the name is one path and is passed on as typed; nothing
                       // here looks for the file or makes the path absolute.
                       copy.files.assign(args.begin() + 1, args.end());
                       copyThenLetItPoll(copy, std::move(done));
                     });
  console.addCommand(
      "clipboard", "clipboard [panel|hotkey|commands|menu N|close]",
      "list the clipboard history; open its panel with a click on the icon (panel), press its hot key, right-click the icon "
      "(commands), list row N's context menu, or close the panel",
      [output, delegate](const auto& args, Console::Done done) {
        // A null controller means that the feature is off, so this test comes before every form of
        // the command.
        ClipboardController* clipboard = delegate().clipboardController();
        if (!clipboard) {
          output("clipboard: the feature is off");
          return done();
        }
        if (args.size() == 1) {
          listHistory(*clipboard, output);
          return done();
        }
        const std::string& what = args[1];
        if (what == "panel" || what == "commands") {
          const auto point = iconPoint(*clipboard);
          if (!point) {
            output("clipboard: the status item has no place on screen");
            return done();
          }
          // The click goes out for `commands` whether or not the panel is open, because the test
          // below looks at the panel only for the left button.
          const bool right = what == "commands";
          // `panel` opens a closed panel with a click; an open one stays as it is.
          if (right || !clipboard->panel().shown) {
            sim::Driver().postClick(*point, right ? sim::MouseButton::right : sim::MouseButton::left);
          }
          // The description waits for a later turn, so that work the click has already put on the
          // queue runs first. The controller is asked for again there instead of being captured,
          // since the feature may have gone off in between; then nothing is printed, but the
          // command still ends.
          platform::MainQueue::async([delegate, output, right, done = std::move(done)] {
            if (ClipboardController* again = delegate().clipboardController()) {
              if (right) {
                describeCommands(*again, output);
              } else {
                describePanel(again->panel(), output);
              }
            }
            done();
          });
          return;
        }
        if (what == "hotkey") {
          // Key and modifiers come from the settings, so the command presses the combination that
          // is set now. The stored flags have to be turned into Carbon's form before the driver
          // gets them.
          const AppSettings& settings = AppSettings::shared();
          const auto code = static_cast<std::uint32_t>(settings.clipboardHotkeyKeyCode());
          const auto flags = static_cast<std::uint64_t>(settings.integer("settings.clipboardHotkeyModifiers"));
          sim::Driver().pressHotKey(code, GlobalHotKey::carbonModifiers(flags));
          // The hot key's handler runs on the main queue and defers the opening by one turn more.
          platform::MainQueue::asyncAfter(0.05, [delegate, output, done = std::move(done)] {
            if (ClipboardController* again = delegate().clipboardController()) describePanel(again->panel(), output);
            done();
          });
          return;
        }
        if (what == "menu" && args.size() == 3) {
          ClipboardPanelController& panel = clipboard->panel();
          // Rows are typed from 1 and used from 0, so `menu 1` means row 0. std::stoi throws for
          // text without a number and for one too large for an int; both end as -1, the same value
          // that `menu 0` gives.
          int row = -1;
          try {
            row = std::stoi(args[2]) - 1;
          } catch (...) {
            row = -1;
          }
          auto menu = panel.shown ? panel.rowContextMenu(row) : nullptr;
          if (!menu) {
            output("clipboard: no row " + args[2] + " in an open panel");
            return done();
          }
          for (std::size_t i = 0; i < menu->numberOfItems(); ++i) {
            const platform::MenuItem& item = *menu->item(i);
            output(item.isSeparatorItem() ? "  ---" : "  " + item.title() + (item.hasSubmenu() ? " \u25B8" : ""));
          }
          // The menu was built and read but not put on screen, so its delegate is told of the
          // closing by hand. This has to come after the items have been read.
          menu->delegate()->menuDidClose(*menu);
          return done();
        }
        if (what == "close") {
          clipboard->panel().close(true);
          output("clipboard: panel closed");
          return done();
        }
        // `menu` also ends here when it has no N or too many words, because its branch asks for
        // exactly three words.
        output("usage: clipboard [panel|hotkey|commands|menu N|close]");
        done();
      });
}
