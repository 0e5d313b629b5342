#include "tools/quorvel/NotesConsole.h"

#include "tools/quorvel/NotesViewsConsole.h"

#include "notes/AppleNotesBridge.h"
#include "notes/NotesRows.h"
#include "platform/Clock.h"
#include "platform/sim/Driver.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: notes seed | notes list | notes panel | notes access grant|deny|ask";

void seed(Console::Output& output) {
  sim::Driver driver;
  const platform::Date now = platform::Clock::now();
  driver.addNote("<div>Groceries</div><div>eggs, milk and bread</div>", now);
  driver.addNote("<div><h1>Trip plans</h1></div><div><b>Flights</b> booked for <i>Friday</i></div>", now - 3600);
  const std::string receipts = driver.addNote("<div>Receipts</div><div>the scanned copy is attached</div>", now - 7200);
  driver.setNoteAttachments(receipts, 1);
  const std::string locked = driver.addNote("<div>Door codes</div><div>kept behind a password</div>", now - 86400);
  driver.setNoteLocked(locked, true);
  driver.setNotesAutomation(sim::AutomationConsent::granted);
  output("notes: 4 sample notes in Notes; Automation granted");
}

void list(AppleNotesBridge& bridge, Console::Output output, Console::Done done) {
  bridge.fetchNotes([output] { output("notes: macOS asks for Notes automation"); },
                    [output, done](const AppleNotesBridge::Fetch& fetch) {
                      if (fetch.denied) {
                        output("denied");
                        return done();
                      }
                      const std::vector<NotesRow> rows = appleNotesRows(fetch.notes, "");
                      if (rows.empty()) output("no notes");
                      for (const NotesRow& row : rows) {
                        output((row.locked ? "[locked] " : "") + row.title + (row.preview.empty() ? "" : " — " + row.preview));
                      }
                      done();
                    });
}

}  // namespace

void addNotesCommands(Console& console, Console::Output output) {
  auto bridge = std::make_shared<AppleNotesBridge>();
  console.addCommand("notes", "notes seed|list|panel|access grant|deny|ask",
                     "sample notes in the simulated Notes, a list read through the bridge, the Automation permission",
                     [output, bridge](const std::vector<std::string>& args, Console::Done done) mutable {
                       const std::string verb = args.size() >= 2 ? args[1] : "";
                       if (verb == "seed" && args.size() == 2) {
                         seed(output);
                         return done();
                       }
                       if (verb == "list" && args.size() == 2) return list(*bridge, output, std::move(done));
                       if (verb == "panel" && args.size() == 2) return runNotesPanelCommand(output, std::move(done));
                       if (verb == "access" && args.size() == 3) {
                         const std::string& choice = args[2];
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
