/*
 * Prints the mail item's state, overrides its unread count for testing and saves its current
 * picture as a PNG. The words are checked before the app is touched; the three commands then share
 * one lookup of the mail controller. Setting or clearing the count redraws the icon and goes on to
 * print the same state text as a bare `mail`. All of it finishes within the call, so `done` has
 * been called whenever the handler returns true.
 */
#include "tools/quorvel/MailIconConsole.h"

#include "launch/AppDelegate.h"
#include "mail/controller/GmailController.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tools/quorvel/ConsoleArguments.h"

#include <cairo.h>

#include <charconv>

namespace MailIconConsole {

namespace {

// Past any real inbox; the badge itself shows large counts shortened.
constexpr std::uint64_t kMostUnread = 1000000;

// One line for each fact, with `-` or `empty` where there is nothing to tell, so the first two
// lines and the outbox line are present in each answer. The search line appears only once a search
// has results; a search still running adds none.
std::string describe(const mail::GmailController& mail) {
  std::string text = mail.state() == mail::GmailController::State::signedIn ? "signed in" : "signed out";
  text += "\nstatus: " + mail.statusLine().value_or("-");
  for (const auto& ctx : mail.sortedContexts()) {
    text += "\n" + ctx.account.id() + " needsReauth " + (ctx.account.needsReauth ? "true" : "false") + " unread " +
            std::to_string(ctx.unreadCount) + " list " + std::to_string(ctx.envelopes.size());
  }
  text += "\noutbox: " + mail.outboxSummary().value_or("empty");
  if (mail.searching() && mail.searchResults()) {
    text += "\nsearch: " + std::to_string(mail.searchResults()->size()) + " results";
  }
  return text;
}

// Writes the picture the mail item shows as a PNG file; the answer says what was written.
std::string writeIcon(const mail::GmailController& mail, const std::string& path) {
  const auto* button = mail.statusItem() ? mail.statusItem()->button() : nullptr;
  // Each step can be missing: the status item, its button, the button's picture, and the pixels
  // inside that picture. All of them lead to the same answer.
  if (!button || !button->image() || !button->image()->image) return "mail icon: the mail item shows no picture";
  const platform::Image& image = *button->image()->image;
  // Cairo reads the image's own bytes here and makes no copy, so the image has to outlive the
  // surface. The cast is needed because cairo takes a pointer to writable data, though writing a
  // PNG only reads it. The row length is passed on because rows may be padded beyond width times 4
  // bytes.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.data()),
                                                                 CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                                 static_cast<int>(image.bytesPerRow()));
  // One status check is enough: if the surface could not be made, cairo returns an error surface,
  // and writing that reports its error. The status is a plain value and stays usable after the
  // surface is destroyed.
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return "mail icon: cannot write " + path;
  return "mail icon: " + path + " " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
         " pixels" + (button->image()->isTemplate ? " template" : "");
}

}  // namespace

bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  // Without a delegate there is no app to ask, so the command is left to the handlers after this
  // one.
  if (!delegate) return false;
  const bool state = args.size() == 1;
  const bool count = (args.size() == 2 || args.size() == 3) && args[1] == "count";
  const bool icon = args.size() == 3 && args[1] == "icon";
  if (!state && !count && !icon) return false;
  // Empty both when no number was typed and when it was a bad one; the next test tells them apart
  // by the word count. `mail count 1000001` is refused here, even while the mail item is switched
  // off.
  const auto typedCount = count && args.size() == 3 ? ConsoleArguments::wholeNumber(args[2], kMostUnread) : std::nullopt;
  if (count && args.size() == 3 && !typedCount) {
    output("mail count: N must be a whole number from 0 to " + std::to_string(kMostUnread) + ", not \"" + args[2] + "\"");
    done();
    return true;
  }
  AppDelegate& app = delegate();
  mail::GmailController* mail = app.gmailController();
  if (!mail) {
    output("mail: the mail item is switched off");
    done();
    return true;
  }
  if (icon) {
    output(writeIcon(*mail, args[2]));
    done();
    return true;
  }
  if (count) {
    if (args.size() == 2) {
      // `mail count` without a number removes the override, which is not the same as `mail count
      // 0`, where the override is set to zero.
      mail->testUnreadCount.reset();
    } else {
      mail->testUnreadCount = static_cast<int>(*typedCount);
    }
    // Needed after both branches, as the icon has to be redrawn for the new value. The text
    // printed next reads each account's own `unreadCount`, not the override.
    mail->updateIcon();
  }
  output(describe(*mail));
  done();
  return true;
}

}  // namespace MailIconConsole
