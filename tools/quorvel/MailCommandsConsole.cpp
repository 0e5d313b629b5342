/*
 * Drives the mail item's panel, drop-down and reader the way a user would, by posting a click or
 * calling the drop-down's own callbacks. The handler first decides from the words alone whether a
 * command is its own; if not, it returns false without printing or calling `done`. Otherwise it
 * returns true, and `done` is called either at once or from the main queue after a short wait for
 * the windows to settle.
 */
#include "tools/quorvel/MailCommandsConsole.h"

#include "tools/quorvel/OwnButtonPoint.h"

#include "app/RowsPanelRow.h"
#include "launch/AppDelegate.h"
#include "mail/controller/GmailController.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "mail/windows/reader/GmailReadView.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace MailCommandsConsole {

namespace {

constexpr double kSettleSeconds = 0.3;

// The mail item's middle in global points (top-left of the main display, y down).
std::optional<platform::Point> itemMiddle(const mail::GmailController& mail) {
  return ownButtonMiddle(mail.statusItem() ? mail.statusItem()->button() : nullptr);
}

// The messages in the drop-down's order: every shown account's list, newest first.
std::vector<mail::Envelope> listed(const mail::GmailController& mail) {
  // The envelopes are copied into one list, so sorting leaves the accounts' own lists alone. The
  // stable sort keeps messages with equal dates in account order, so that the numbers typed for
  // `open` and `attach` do not shift between two calls over the same lists.
  std::vector<mail::Envelope> envelopes;
  for (const auto& ctx : mail.folderContexts()) envelopes.insert(envelopes.end(), ctx.envelopes.begin(), ctx.envelopes.end());
  std::ranges::stable_sort(envelopes, [](const mail::Envelope& a, const mail::Envelope& b) { return a.date > b.date; });
  return envelopes;
}

// Row ids can contain zero bytes, which would be invisible or cut the line short when printed.
// `a`, a zero byte and `b` come out as `a|b`; the row itself keeps its id, as this works on a
// copy.
std::string printable(std::string id) {
  std::ranges::replace(id, '\0', '|');
  return id;
}

void printRows(const std::vector<RowsPanelRow>& rows, const std::string& indent, const mail::GmailController& mail,
               const Console::Output& output) {
  for (const auto& row : rows) {
    if (row.isSeparator) {
      output(indent + "---");
      continue;
    }
    output(indent + row.title + "  [" + printable(row.id) + "]" + (row.isChecked ? " (on)" : "") +
           (row.isDisabled ? " (disabled)" : ""));
    // Submenus are asked for with the original row, whose id is unchanged, and are printed two
    // spaces deeper for each level. A row without children ends the recursion.
    if (auto children = mail.gmailCommandChildren(row)) printRows(*children, indent + "  ", mail, output);
  }
}

}  // namespace

bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  const bool panel = args.size() == 2 && args[1] == "panel";
  const bool commands = args.size() == 2 && args[1] == "commands";
  const bool open = args.size() == 3 && (args[1] == "open" || args[1] == "attach");
  if (!delegate || (!panel && !commands && !open)) return false;
  mail::GmailController* mail = delegate().gmailController();
  if (!mail) {
    output("mail: the mail item is switched off");
    done();
    return true;
  }
  if (panel) {
    const auto middle = itemMiddle(*mail);
    if (!middle) {
      output("mail panel: the mail item is not on the bar");
      done();
      return true;
    }
    output("control-clicked the mail item");
    // The click waits for a first mail check just started (`mail signin`), as a user's would.
    platform::MainQueue::asyncAfter(kSettleSeconds, [point = *middle] {
      sim::Driver().postClick(point, sim::MouseButton::left, platform::ModifierFlag::control);
    });
    platform::MainQueue::asyncAfter(2 * kSettleSeconds, done);
    return true;
  }
  if (commands) {
    printRows(mail->gmailCommandTopRows(), "", *mail, output);
    done();
    return true;
  }
  const auto envelopes = listed(*mail);
  std::size_t number = 0;
  const auto& text = args[2];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole word must be a number from 1 to the list's size. With 5 messages, `5` is taken,
  // while `0`, `6`, `-1` and `2x` are refused; for `2x` the parser stops at the `x`, short of the
  // end. A number too large for the type sets `error`, and an empty list refuses everything.
  if (error != std::errc() || end != text.data() + text.size() || number == 0 || number > envelopes.size()) {
    output("mail " + args[1] + ": " + text + " is not one of the " + std::to_string(envelopes.size()) + " listed messages");
    done();
    return true;
  }
  const mail::Envelope envelope = envelopes[number - 1];
  // The drop-down is open when the user opens a message from it.
  if (!mail->popover().isShown()) {
    mail->openPopover(mail->statusItem() ? mail->statusItem()->button() : nullptr);
    mail->populatePopover();
  }
  auto& vc = mail->popoverVC();
  if (args[1] == "open") {
    output("opening " + envelope.subject);
    // The callback is tested first, since calling an empty std::function throws.
    if (vc.onOpen) vc.onOpen(envelope);
  } else {
    output("opening the attachments of " + envelope.subject);
    if (vc.onOpenAttachment) vc.onOpenAttachment(envelope, platform::Point{0, 0});
  }
  // The reader is looked up afresh after the wait, as the mail item may have gone by then. If no
  // reader window has appeared, nothing more is printed, but the command still ends.
  platform::MainQueue::asyncAfter(kSettleSeconds, [output, done, delegate] {
    if (auto* controller = delegate().gmailController()) {
      if (auto reader = controller->currentReader(); reader && reader->window()) {
        const auto frame = reader->window()->frame();
        output("reader \"" + reader->window()->title() + "\" at " + std::to_string(int(frame.minX())) + "," +
               std::to_string(int(frame.minY())));
      }
    }
    done();
  });
  return true;
}

}  // namespace MailCommandsConsole
