#include "tools/quorvel/MailWindowsConsole.h"

#include "mail/AttachDropTextView.h"
#include "mail/ComposeWindowController.h"
#include "mail/GmailReadView.h"
#include "platform/TextField.h"
#include "mail/UndoSendPopover.h"
#include "platform/Button.h"
#include "platform/MainQueue.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kSettleSeconds = 0.3;

struct Samples {
  std::shared_ptr<mail::GmailReadView> reader;
  std::shared_ptr<mail::ComposeWindowController> compose;
  std::unique_ptr<platform::StatusItem> mailItem;
  std::unique_ptr<mail::UndoSendPopover> undo;

  void close() {
    if (reader && reader->window()) reader->window()->close();
    reader.reset();
    if (compose && compose->window()) compose->window()->close();
    compose.reset();
    if (undo) undo->hide();
    undo.reset();
    if (mailItem) platform::StatusBar::system().removeStatusItem(*mailItem);
    mailItem.reset();
  }
};

Samples& samples() {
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
  samples().close();
  sim::Driver().setDarkMode(dark);
  mail::GmailReadView::Callbacks callbacks;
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

void showCompose(const Console::Output& output, std::optional<std::string> file, Console::Done done) {
  samples().close();
  mail::ComposeDraft draft;
  draft.from = "me@example.com";
  draft.to = "Ann Example <ann@example.com>";
  draft.subject = "Lunch on Friday";
  draft.body = "Hi Ann,\n\nShall we meet at noon? The menu is attached.\n\nMe";
  draft.attachments = {{"menu.pdf", "application/pdf", std::vector<std::uint8_t>(84000, 'x')}};
  const std::vector<mail::ComposeAccount> accounts = {{"gmail:sample", "me@example.com", "Me (Gmail)"},
                                                      {"imap:work", "me@work.example", "Work (IMAP)"}};
  auto compose = std::make_shared<mail::ComposeWindowController>(
      draft, accounts, std::vector<std::string>{"Ann Example <ann@example.com>", "Bob <bob@example.com>"},
      [output](const mail::ComposeDraft& sent, mail::ComposeWindowController::SendAnswer answer) {
        output("mail-compose: send to " + sent.to);
        answer(std::nullopt);
      });
  compose->window()->makeKeyAndOrderFront();
  compose->focusInitialField();
  samples().compose = compose;
  shootLater(output, file,
             "mail-compose: From " + std::to_string(accounts.size()) + " accounts, " +
                 std::to_string(compose->attachments.size()) + " attachment",
             std::move(done));
}

void showUndoSend(const Console::Output& output, std::optional<std::string> file, Console::Done done) {
  samples().close();
  auto& s = samples();
  s.mailItem = platform::StatusBar::system().statusItem(platform::StatusItem::kSquareLength);
  s.mailItem->button()->setImage(platform::SymbolCatalogue::symbol("envelope", 16));
  s.undo = std::make_unique<mail::UndoSendPopover>();
  s.undo->show(*s.mailItem->button(), "sample-send", "Quarterly figures", 5, [output] { output("undo-send: undo"); },
               [output] { output("undo-send: send now"); });
  // A second of the countdown gone, so the bar shows it draining.
  platform::MainQueue::asyncAfter(1.0, [output, file, done = std::move(done)]() mutable {
    const auto& undo = samples().undo;
    const bool shown = undo && undo->popover.isShown();
    shootLater(output, file, std::string("undo-send: popover ") + (shown ? "shown" : "closed"), std::move(done));
  });
}

}  // namespace

void addMailWindowsCommands(Console& console, Console::Output output) {
  auto earlier = console.commandAction("sample");
  console.addCommand(
      "sample", "sample mail-reader [dark|light] [FILE.png] | sample mail-compose [FILE.png] | sample undo-send [FILE.png] | sample close",
      "show a sample mail window on the simulated desktop (and picture it)",
      [output, earlier](const std::vector<std::string>& args, Console::Done done) {
        const std::string kind = args.size() >= 2 ? args[1] : "";
        std::vector<std::string> rest(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());
        const auto fileIn = [&rest]() -> std::optional<std::string> {
          for (const auto& word : rest) {
            if (word.ends_with(".png")) return word;
          }
          return std::nullopt;
        };
        if (kind == "mail-reader") {
          const bool dark = std::find(rest.begin(), rest.end(), "light") == rest.end();
          showReader(dark, output, fileIn(), std::move(done));
        } else if (kind == "mail-compose") {
          showCompose(output, fileIn(), std::move(done));
        } else if (kind == "undo-send") {
          showUndoSend(output, fileIn(), std::move(done));
        } else if (kind == "close") {
          samples().close();
          output("sample: closed");
          done();
        } else if (earlier) {
          earlier(args, std::move(done));
        } else {
          output(
              "usage: sample mail-reader [dark|light] [FILE.png] | sample mail-compose [FILE.png] | sample undo-send [FILE.png] | "
              "sample close");
          done();
        }
      });
}
