/*
 * Adds the `sample` console command, which shows a mail reader window filled with a fixed message
 * and can picture it. Opening goes in steps on the main queue: the window is created and stored,
 * its state is read one queue turn later, and the text and picture come after a settling delay.
 * The stored reader is the link between those steps and `sample close`, and there is at most one
 * at a time. Words this command doesn't know go to whatever `sample` command was registered
 * earlier.
 */
#include "tools/quorvel/MailWindowsConsole.h"

#include "mail/GmailReadView.h"
#include "platform/TextField.h"
#include "platform/Button.h"
#include "platform/MainQueue.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The wait between reading the window's state and picturing it.
constexpr double kSettleSeconds = 0.3;

// Holds the open sample window; this shared pointer keeps the reader alive after showReader
// returns.
struct Samples {
  std::shared_ptr<mail::GmailReadView> reader;

  // The window is closed through the reader, so the reference is dropped last. With nothing open
  // this does nothing.
  void close() {
    if (reader && reader->window()) reader->window()->close();
    reader.reset();
  }
};

Samples& samples() {
  // Allocated once and not deleted, so no destructor touches the window at program exit.
  static auto* shared = new Samples();
  return *shared;
}

mail::GmailFullMessage sampleMessage() {
  mail::GmailFullMessage message;
  message.envelope.accountId = "gmail:sample";
  message.envelope.accountEmail = "me@example.com";
  message.envelope.id = "sample-1";
  message.envelope.from = "Ann Example";
  message.envelope.subject = "Quarterly figures";
  message.envelope.date = 788000000;
  message.fromFull = "Ann Example <ann@example.com>";
  message.toLine = "me@example.com";
  message.ccLine = "team@example.com";
  // The remote image gives the reader a load to block, and the two links give it one mail and one
  // web address.
  message.bodyHTML =
      "<table bgcolor=\"#ffffff\" style=\"background-color:#FFFFFF;color:#333\"><tr><td>"
      "<h2 style=\"color:#111\">Quarter at a glance</h2>"
      "<p style=\"color:#222\">Revenue rose 12% on last quarter. The full tables are attached.</p>"
      "<img src=\"https://images.example.com/chart.png\" alt=\"chart\">"
      "<p>Questions? Write to <a href=\"mailto:ann@example.com\">Ann</a> or see "
      "<a href=\"https://example.com/q3\">the summary page</a>.</p></td></tr></table>";
  message.attachments = {{"2", "Q3 figures.pdf", "application/pdf", 248000, false},
                         {"3", "regions.xlsx", "application/vnd.ms-excel", 51200, false},
                         {"4", "logo.png", "image/png", 900, true}};
  return message;
}

// Ends the command: prints the line, with the picture's result added when a file was named, and
// then calls done. A failed picture is reported but doesn't stop done.
void shootLater(const Console::Output& output, std::optional<std::string> file, const std::string& what, Console::Done done) {
  platform::MainQueue::asyncAfter(kSettleSeconds, [output, file, what, done = std::move(done)] {
    if (file) {
      const auto written = sim::Driver().snapshotPng(0, *file);
      output(written ? what + "; wrote " + *file : what + "; could not write " + *file + ": " + written.error());
    } else {
      output(what);
    }
    done();
  });
}

void showReader(bool dark, const Console::Output& output, std::optional<std::string> file, Console::Done done) {
  // The previous sample goes first, and the appearance is set before the new window is built.
  samples().close();
  sim::Driver().setDarkMode(dark);
  mail::GmailReadView::Callbacks callbacks;
  // Both fetches answer at once from memory, with no network. An attachment's bytes are the
  // characters of its name, so `Q3 figures.pdf` comes back as 14 bytes.
  callbacks.onFetchAttachment = [](const mail::MailAttachment& item, mail::MailCompletion<mail::MessageBytes> fetched) {
    fetched(mail::MessageBytes(item.filename.begin(), item.filename.end()));
  };
  callbacks.onFetchRawMessage = [](mail::MailCompletion<mail::MessageBytes> fetched) {
    fetched(mail::MessageBytes{'S', 'u', 'b', 'j', 'e', 'c', 't'});
  };
  auto reader = std::make_shared<mail::GmailReadView>(sampleMessage(), std::move(callbacks), true, true);
  reader->window()->makeKeyAndOrderFront();
  reader->focusInitialField();
  samples().reader = reader;
  std::string what = std::string("mail-reader: ") + (dark ? "dark" : "light") + ", ";
  // Mutable because the step extends its own copy of the text and moves done onward. It looks the
  // reader up again, since a close may have run in between.
  platform::MainQueue::async([output, file, what, done = std::move(done)]() mutable {
    const auto& reader = samples().reader;
    if (!reader || !reader->webView) {
      output("mail-reader: no reader");
      done();
      return;
    }
    what += std::to_string(reader->webView->blockedLoads().size()) + " remote loads blocked, " +
            std::to_string(reader->attachmentChips().size()) + " attachments, Load Images " +
            (reader->loadImagesButton && !reader->loadImagesButton->isHidden() ? "shown" : "hidden");
    shootLater(output, file, what, std::move(done));
  });
}

}  // namespace

void addMailWindowsCommands(Console& console, Console::Output output) {
  // Taken before addCommand registers the same name, so the earlier action can still be called
  // below.
  auto earlier = console.commandAction("sample");
  console.addCommand(
      "sample", "sample mail-reader [dark|light] [FILE.png] | sample close",
      "show a sample mail window on the simulated desktop (and picture it)",
      [output, earlier](const std::vector<std::string>& args, Console::Done done) {
        const std::string kind = args.size() >= 2 ? args[1] : "";
        // With fewer than three words begin() + 2 could pass the end, so both iterators are then
        // end() and the list is empty.
        std::vector<std::string> rest(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());
        const auto fileIn = [&rest]() -> std::optional<std::string> {
          for (const auto& word : rest) {
            if (word.ends_with(".png")) return word;
          }
          return std::nullopt;
        };
        if (kind == "mail-reader") {
          // Dark is the default: only the word `light` turns it off, wherever it stands after the
          // kind.
          const bool dark = std::find(rest.begin(), rest.end(), "light") == rest.end();
          showReader(dark, output, fileIn(), std::move(done));
        } else if (kind == "close") {
          samples().close();
          output("sample: closed");
          done();
        } else if (earlier) {
          // The earlier action takes over done and with it the duty to end the command.
          earlier(args, std::move(done));
        } else {
          output(
              "usage: sample mail-reader [dark|light] [FILE.png] | "
              "sample close");
          done();
        }
      });
}
