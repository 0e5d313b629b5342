#include "tools/quorvel/MailSendConsole.h"

#include "app/AppSettings.h"
#include "app/WindowCoordinator.h"
#include "launch/AppDelegate.h"
#include "mail/controller/DefaultSendAccount.h"
#include "mail/controller/GmailController.h"
#include "mail/message/ComposeDraft.h"
#include "mail/windows/compose/AttachDropTextView.h"
#include "mail/windows/compose/ComposeWindowController.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "mail/windows/undo-send/UndoSendPopover.h"
#include "platform/Button.h"
#include "platform/Files.h"
#include "platform/Popover.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace MailSendConsole {
namespace {

// One field: its tokens as they show, what is being typed, and the open suggestion list.
void describeField(const std::string& caption, const platform::TokenField& field, const Console::Output& output) {
  std::string tokens;
  for (const std::string& shown : field.tokenDisplayStrings()) tokens += (tokens.empty() ? "" : "] [") + shown;
  output("  " + caption + ": " + (tokens.empty() ? "no tokens" : "[" + tokens + "]") +
         (field.stringValue().empty() ? "" : "  typing \"" + field.stringValue() + "\""));
  for (std::size_t i = 0; i < field.completions().size(); ++i) {
    output(std::string(field.highlightedCompletion() == i ? "    > " : "      ") + field.completions()[i]);
  }
}

// `mail recipients`: the To and Cc fields of every open compose window.
void listRecipients(AppDelegate& app, const Console::Output& output) {
  int shown = 0;
  if (app.windowCoordinator()) {
    for (const auto& window : app.windowCoordinator()->windows()) {
      const auto* compose = dynamic_cast<const mail::ComposeWindowController*>(window.get());
      if (!compose) continue;
      ++shown;
      output("compose window \"" + compose->window()->title() + "\"");
      describeField("To", *compose->toField, output);
      describeField("Cc", *compose->ccField, output);
    }
  }
  if (shown == 0) output("mail recipients: no compose window is open");
}

// `mail compose body`: the last compose window's body takes the keyboard, as a click in it does,
// so that what is typed next goes there; says where the caret and the selection are.
void focusBody(AppDelegate& app, const Console::Output& output) {
  mail::ComposeWindowController* last = nullptr;
  if (app.windowCoordinator()) {
    for (const auto& window : app.windowCoordinator()->windows()) {
      if (auto* compose = dynamic_cast<mail::ComposeWindowController*>(window.get())) last = compose;
    }
  }
  if (!last || !last->bodyTextView) {
    output("mail compose body: no compose window is open");
    return;
  }
  last->window()->makeFirstResponder(last->bodyTextView);
  const platform::TextEditingLogic::Selection selection = last->bodyTextView->selection();
  output("mail compose body: the body has the keyboard, " + std::to_string(last->bodyTextView->string().size()) +
         " bytes, caret at " + std::to_string(selection.caret) +
         (selection.isEmpty() ? "" : ", " + std::to_string(selection.length()) + " selected"));
}

std::size_t composeWindowCount(AppDelegate& app) {
  if (!app.windowCoordinator()) return 0;
  return static_cast<std::size_t>(std::ranges::count_if(app.windowCoordinator()->windows(), [](const auto& window) {
    return dynamic_cast<const mail::ComposeWindowController*>(window.get()) != nullptr;
  }));
}

// What `mail compose` did, as it happened: a new compose window, or without an account to send
// from the web page that composes instead.
std::string composeOutcome(bool windowOpened, bool withoutAccount, bool fromDropDown) {
  const std::string where = fromDropDown ? " from the drop-down's Compose row" : "";
  if (windowOpened) return "mail compose: a compose window opened" + where;
  if (withoutAccount) return "mail compose: no account to send from, so the web compose page opened in the browser" + where;
  return "mail compose: nothing opened" + where;
}

// FNV-1a: a short sum that shows two copies of an attachment hold the same bytes.
std::string bytesSum(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t sum = 14695981039346656037ull;
  for (const std::uint8_t byte : bytes) sum = (sum ^ byte) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
  return text;
}

std::vector<mail::ComposeWindowController*> composeWindows(AppDelegate& app) {
  std::vector<mail::ComposeWindowController*> found;
  if (!app.windowCoordinator()) return found;
  for (const auto& window : app.windowCoordinator()->windows()) {
    if (auto* compose = dynamic_cast<mail::ComposeWindowController*>(window.get())) found.push_back(compose);
  }
  return found;
}

// `mail drafts [send|cancel]`: the open compose windows, each with its subject and attachments;
// with a word, the first window's Send or Cancel button is pressed.
void drafts(AppDelegate& app, const std::vector<std::string>& args, const Console::Output& output) {
  const auto windows = composeWindows(app);
  if (args.size() == 3) {
    if (windows.empty()) return output("mail drafts: no compose window is open");
    auto* button = args[2] == "send" ? windows.front()->sendButton : windows.front()->cancelButton;
    button->performClick();
    return output("mail drafts: " + args[2] + " pressed");
  }
  output("mail drafts: " + std::to_string(windows.size()) + " open");
  for (const auto* compose : windows) {
    output("  \"" + compose->subjectField->stringValue() + "\" with " + std::to_string(compose->attachments.size()) +
           " attachments");
    for (const auto& attachment : compose->attachments) {
      output("    " + attachment.filename + " " + std::to_string(attachment.data.size()) + " bytes, sum " +
             bytesSum(attachment.data));
    }
  }
}

}  // namespace

bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  if (args.size() == 2 && args[1] == "recipients" && delegate) {
    listRecipients(delegate(), output);
    done();
    return true;
  }
  if (args.size() >= 2 && args[1] == "drafts" && delegate &&
      (args.size() == 2 || (args.size() == 3 && (args[2] == "send" || args[2] == "cancel")))) {
    drafts(delegate(), args, output);
    done();
    return true;
  }
  if (args.size() == 2 && (args[1] == "sendnow" || args[1] == "undo") && delegate) {
    // The countdown's Send Now or Undo button, as the user presses it.
    auto* mail = delegate().gmailController();
    auto* popover = mail ? mail->undoPopover() : nullptr;
    auto* button = !popover ? nullptr : args[1] == "undo" ? popover->content.undoButton : popover->content.sendNowButton;
    if (!popover || !popover->currentId || !button) {
      output("mail " + args[1] + ": no countdown shows");
    } else {
      button->performClick();
      output("mail " + args[1] + ": pressed");
    }
    done();
    return true;
  }
  if (args.size() == 3 && args[1] == "compose" && args[2] == "body" && delegate) {
    focusBody(delegate(), output);
    done();
    return true;
  }
  if (args.size() < 2 || args[1] != "compose" || !delegate) return false;
  auto* mail = delegate().gmailController();
  if (!mail) {
    output("mail: the mail item is switched off");
    done();
    return true;
  }
  if (args.size() == 2) {
    const std::size_t windowsBefore = composeWindowCount(delegate());
    const bool withoutAccount = mail->composeAccountSnapshot().empty();
    // From the open drop-down, its Compose row, which also closes it.
    auto& list = mail->popoverVC();
    const bool fromDropDown = mail->popover().isShown() && list.onCompose;
    if (fromDropDown) {
      list.onCompose();
    } else {
      mail->openCompose();
    }
    output(composeOutcome(composeWindowCount(delegate()) > windowsBefore, withoutAccount, fromDropDown));
    done();
    return true;
  }
  mail::ComposeDraft draft;
  std::size_t first = 2;
  // `mail compose --attach FILE TO SUBJECT…`: the file goes with the message, as if picked.
  if (args.size() >= 5 && args[2] == "--attach") {
    constexpr std::size_t kMostAttachmentBytes = 25u * 1024 * 1024;
    const auto bytes = platform::Files::read(args[3], kMostAttachmentBytes);
    if (!bytes) {
      output("mail compose: cannot attach " + args[3] + ": " + bytes.error().message);
      done();
      return true;
    }
    draft.attachments.push_back({std::filesystem::path(args[3]).filename().string(), "application/octet-stream",
                                 std::vector<std::uint8_t>(bytes->begin(), bytes->end())});
    first = 4;
  }
  draft.to = args[first];
  for (std::size_t i = first + 1; i < args.size(); ++i) draft.subject += (i > first + 1 ? " " : "") + args[i];
  draft.body = "Sent from the Quorvel console.";
  // The account a new message in the compose window would start from.
  std::vector<mail::SendAccount> accounts;
  for (const auto& choice : mail->composeAccountSnapshot()) accounts.push_back({choice.id, choice.email});
  draft.fromAccountId = mail::DefaultSendAccount::resolve(accounts, AppSettings::shared().defaultSendAccountId(), "");
  for (const auto& account : accounts) {
    if (draft.fromAccountId == account.id) draft.from = account.email;
  }
  mail->send(draft, [output, done](std::optional<std::string> error) {
    output(error ? "mail compose: " + *error : "mail compose: accepted");
    done();
  });
  return true;
}

}  // namespace MailSendConsole
