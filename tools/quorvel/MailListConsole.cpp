#include "tools/quorvel/MailListConsole.h"

#include "app/launch/AppDelegate.h"
#include "mail/GmailController.h"
#include "mail/GmailListPopover.h"
#include "mail/GmailNotifier.h"
#include "mail/MenuRowButton.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/TextField.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/sim/Driver.h"
#include "platform/sim/ShellWorld.h"

namespace MailListConsole {

namespace {

mail::Envelope fixture(const std::string& account, const std::string& id, const std::string& from,
                       const std::string& subject, const std::string& snippet, double age, bool unread) {
  mail::Envelope e;
  e.accountId = account;
  e.accountEmail = account.substr(account.find(':') + 1) + "@demo.example";
  e.id = id;
  e.from = from;
  e.subject = subject;
  e.snippet = snippet;
  e.date = platform::Clock::now() - age;
  e.isUnread = unread;
  e.messageIDHeader = "<" + id + "@demo.example>";
  return e;
}

std::string describe(mail::GmailPopoverViewController& vc) {
  std::string text = "drop-down " + std::to_string(static_cast<int>(vc.preferredContentSize().width)) + " x " +
                     std::to_string(static_cast<int>(vc.preferredContentSize().height));
  if (vc.isPromptShown()) return text + "\nprompt: " + vc.emptyText() + " [" + vc.primaryButton().title() + "]";
  text += "\n" + vc.checkNowTitle();
  text += "\nheader: " + (vc.headerMode() == mail::GmailPopoverViewController::HeaderMode::filter ? vc.popUpTitle()
                                                                                                   : vc.accountLabel().stringValue());
  for (const auto& row : vc.displayRows()) {
    if (const auto* group = std::get_if<mail::AccountGroup>(&row)) {
      text += std::string("\n") + (group->expanded ? "v " : "> ") + group->label + " (" + std::to_string(group->unread) + ")";
    } else {
      const auto& e = std::get<mail::Envelope>(row);
      text += std::string("\n  ") + (e.isUnread ? "* " : "  ") + e.from + " - " + e.subject;
    }
  }
  if (vc.isEmptyLabelShown()) text += "\n" + vc.emptyText();
  for (auto* row : vc.reconnectButtons()) text += "\n" + row->title + " " + row->trailing.value_or("");
  return text;
}

// Opens the drop-down under the mail icon and pictures the first display when asked.
void present(mail::GmailController& mail, const std::vector<std::string>& args, std::size_t pathIndex,
             const Console::Output& output) {
  auto* button = mail.statusItem() ? mail.statusItem()->button() : nullptr;
  if (button && !mail.popover().isShown()) mail.openPopover(button);
  output(describe(mail.popoverVC()));
  if (args.size() > pathIndex) {
    const auto written = sim::Driver().snapshotPng(0, args[pathIndex]);
    output(written ? "wrote " + args[pathIndex] : "shot: " + written.error());
  }
}

mail::GmailController* controller(const std::function<AppDelegate&()>& delegate, const Console::Output& output) {
  auto* mail = delegate ? delegate().gmailController.get() : nullptr;
  if (!mail) output("mail: the mail item is switched off");
  return mail;
}

}  // namespace

bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  if (args.size() >= 2 && args[1] == "search") {
    if (auto* mail = controller(delegate, output)) {
      std::string query;
      for (std::size_t i = 2; i < args.size(); ++i) query += (i > 2 ? " " : "") + args[i];
      mail->runSearch(query);
      output(mail->searching() ? "mail search: \"" + query + "\" " + std::to_string(mail->searchResults()->size()) +
                                     " results so far"
                               : "mail search: cleared");
    }
    done();
    return true;
  }
  if (args.size() < 2 || args[1] != "popover" || args.size() > 3) return false;
  if (auto* mail = controller(delegate, output)) {
    mail->popoverVC().autoExpandPending = true;
    mail->populatePopover();
    present(*mail, args, 2, output);
  }
  done();
  return true;
}

}  // namespace MailListConsole

void addMailListCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate) {
  console.addCommand(
      "sample", "sample mail-notice",
      "one new-mail notice",
      [output, delegate](const std::vector<std::string>& args, Console::Done done) {
        if (args.size() == 2 && args[1] == "mail-notice") {
          auto& notifier = *delegate().notifier;
          if (!notifier.hasBundle()) {
            output("sample mail-notice: no bundle identifier, so nothing is posted");
            done();
            return;
          }
          const auto before = sim::ShellWorld::shared().deliveredNotifications.size();
          notifier.notify(MailListConsole::fixture("icloud:ann", "a9", "Ada Lovelace", "Engine notes", "", 0, true));
          const auto& delivered = sim::ShellWorld::shared().deliveredNotifications;
          if (delivered.size() == before) {
            output("sample mail-notice: nothing delivered (notices off, quiet hours, or not allowed: `usage notify allow`)");
          } else {
            const auto& r = delivered.back();
            std::string info;
            for (const auto& [key, value] : r.userInfo) info += " " + key + "=" + value.stringValue().value_or("?");
            output("delivered " + r.identifier + " title \"" + r.title + "\" body \"" + r.body + "\" category " +
                   r.categoryIdentifier + (r.sound ? " sound" : " silent") + info);
          }
          done();
          return;
        }
        output("usage: sample mail-notice");
        done();
      });
}
