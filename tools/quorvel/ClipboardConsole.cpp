#include "tools/quorvel/ClipboardConsole.h"

#include "app/PowerMonitor.h"
#include "app/launch/AppDelegate.h"
#include "clipboard/ClipboardController.h"
#include "clipboard/ClipboardSummaryLogic.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimPasteboard.h"

#include <string>
#include <vector>

namespace {

constexpr std::size_t kLargestPicture = 64u * 1024 * 1024;

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (std::size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
  return text;
}

// The copy is on the pasteboard; the command ends once the watch had one poll to see it.
void copyThenLetItPoll(const sim::PasteboardCopy& copy, Console::Done done) {
  sim::Driver().anotherApplicationCopies(copy);
  const auto interval = PowerModeMath::scaledInterval(0.6, PowerMonitor::shared().mode());
  platform::MainQueue::asyncAfter(interval + 0.05, std::move(done));
}

}  // namespace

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
                       copy.markerTypes = {"org.nspasteboard.ConcealedType"};
                       copyThenLetItPoll(copy, std::move(done));
                     });
  console.addCommand("copy-image", "copy-image FILE", "another application copies the picture in a PNG or TIFF file",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() != 2) {
                         output("usage: copy-image FILE");
                         return done();
                       }
                       auto bytes = platform::Files::read(args[1], kLargestPicture);
                       if (!bytes) {
                         output("copy-image: cannot read " + bytes.error().message);
                         return done();
                       }
                       sim::PasteboardCopy copy;
                       if (bytes->starts_with("\x89PNG")) {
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
                       copy.files.assign(args.begin() + 1, args.end());
                       copyThenLetItPoll(copy, std::move(done));
                     });
  console.addCommand("clipboard", "clipboard", "list the clipboard history in display order",
                     [output, delegate](const auto&, Console::Done done) {
                       ClipboardController* clipboard = delegate().clipboardController.get();
                       if (!clipboard) {
                         output("clipboard: the feature is off");
                         return done();
                       }
                       const auto entries = clipboard->store().displayEntries(std::nullopt, std::nullopt);
                       if (entries.empty()) output("clipboard: empty");
                       for (const ClipboardEntry& entry : entries) {
                         std::string flags;
                         if (entry.isSnippet) flags += " snippet";
                         if (entry.pinned) flags += " pinned";
                         output("clipboard: " + std::string(rawValue(entry.kind)) + flags + " \"" +
                                ClipboardSummaryLogic::preview(entry) + "\" " + std::to_string(entry.numberOfCopies) +
                                (entry.numberOfCopies == 1 ? " copy" : " copies"));
                       }
                       done();
                     });
}
