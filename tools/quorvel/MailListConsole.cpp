/*
 * Runs the `mail popover` and `mail search` commands against the mail item's own controller,
 * reached through the delegate. When there is no controller, a message is printed and the command
 * still counts as handled. For `popover` the drop-down is filled, opened under the icon and then
 * described as text, so the printed rows come from the fresh fill. `search` hands the joined words
 * to the controller and reports at once, without waiting for more results.
 */
#include "tools/quorvel/MailListConsole.h"

#include "launch/AppDelegate.h"
#include "mail/controller/GmailController.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "mail/windows/dropdown/MenuRowButton.h"
#include "platform/Button.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/TextField.h"
#include "platform/sim/Driver.h"
#include "platform/sim/Driver.h"

namespace MailListConsole {

namespace {

// A shown prompt ends the text early, so no header or rows follow it. Sizes drop their fraction: a
// width of 320.8 prints as 320.
std::string describe(mail::GmailPopoverViewController& vc) {
  std::string text = "drop-down " + std::to_string(static_cast<int>(vc.preferredContentSize().width)) + " x " +
                     std::to_string(static_cast<int>(vc.preferredContentSize().height));
  if (vc.isPromptShown()) return text + "\nprompt: " + vc.emptyText() + " [" + vc.primaryButton().title() + "]";
  text += "\n" + vc.checkNowTitle();
  text += "\nheader: " + (vc.headerMode() == mail::GmailPopoverViewController::HeaderMode::filter ? vc.popUpTitle()
                                                                                                   : vc.accountLabel().stringValue());
  for (const auto& row : vc.displayRows()) {
    if (const auto* group = std::get_if<mail::AccountGroup>(&row)) {
      // An expanded group labelled Work with 3 unread prints as `v Work (3)`.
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
  // Without a status item there is no button to open under, but the state is still printed.
  auto* button = mail.statusItem() ? mail.statusItem()->button() : nullptr;
  if (button && !mail.popover().isShown()) mail.openPopover(button);
  output(describe(mail.popoverVC()));
  if (args.size() > pathIndex) {
    const auto written = sim::Driver().snapshotPng(0, args[pathIndex]);
    output(written ? "wrote " + args[pathIndex] : "shot: " + written.error());
  }
}

mail::GmailController* controller(const std::function<AppDelegate&()>& delegate, const Console::Output& output) {
  auto* mail = delegate ? delegate().gmailController() : nullptr;
  if (!mail) output("mail: the mail item is switched off");
  return mail;
}

}  // namespace

bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  if (args.size() >= 2 && args[1] == "search") {
    if (auto* mail = controller(delegate, output)) {
      std::string query;
      // The space goes in only from the second word on (i > 2), so `mail search tax form` gives
      // `tax form` with no leading space.
      for (std::size_t i = 2; i < args.size(); ++i) query += (i > 2 ? " " : "") + args[i];
      mail->runSearch(query);
      // The results are dereferenced only while a search is on.
      output(mail->searching() ? "mail search: \"" + query + "\" " + std::to_string(mail->searchResults()->size()) +
                                     " results so far"
                               : "mail search: cleared");
    }
    done();
    return true;
  }
  if (args.size() < 2 || args[1] != "popover" || args.size() > 3) return false;
  if (auto* mail = controller(delegate, output)) {
    // Set before populatePopover, so the flag is already up when the fill runs.
    mail->popoverVC().autoExpandPending = true;
    mail->populatePopover();
    present(*mail, args, 2, output);
  }
  done();
  return true;
}

}  // namespace MailListConsole
