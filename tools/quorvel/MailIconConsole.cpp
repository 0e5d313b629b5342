#include "tools/quorvel/MailIconConsole.h"

#include "app/AppSettings.h"
#include "app/launch/AppDelegate.h"
#include "mail/AccountStore.h"
#include "mail/GmailController.h"
#include "platform/Defaults.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tools/quorvel/DemoMailProvider.h"

#include <cairo.h>

#include <charconv>
#include <map>
#include <memory>

namespace MailIconConsole {

namespace {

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
  text += "\nsent: " + std::to_string(DemoMailProvider::sentCount());
  return text;
}

// Writes the picture the mail item shows as a PNG file; the answer says what was written.
std::string writeIcon(const mail::GmailController& mail, const std::string& path) {
  const auto* button = mail.statusItem() ? mail.statusItem()->button() : nullptr;
  if (!button || !button->image() || !button->image()->image) return "mail icon: the mail item shows no picture";
  const platform::Image& image = *button->image()->image;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.data()),
                                                                 CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                                 static_cast<int>(image.bytesPerRow()));
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return "mail icon: cannot write " + path;
  return "mail icon: " + path + " " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
         " pixels" + (button->image()->isTemplate ? " template" : "");
}

void restartMail(AppDelegate& app) {
  auto& settings = AppSettings::shared();
  settings.store().set("settings.mailEnabled", platform::Value(false));
  app.applyFeatureToggles();
  settings.store().set("settings.mailEnabled", platform::Value(true));
  app.applyFeatureToggles();
}

}  // namespace

bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate) {
  if (!delegate) return false;
  const bool state = args.size() == 1;
  const bool demo = args.size() == 2 && args[1] == "demo";
  const bool count = (args.size() == 2 || args.size() == 3) && args[1] == "count";
  const bool icon = args.size() == 3 && args[1] == "icon";
  if (!state && !demo && !count && !icon) return false;
  AppDelegate& app = delegate();
  if (demo) {
    // Each demo account gets its own mailbox, kept for the rest of the run.
    auto boxes = std::make_shared<std::map<std::string, std::shared_ptr<DemoMailProvider>>>();
    mail::GmailController::setProviderFactoryForTesting(
        [boxes](const mail::Account& account) -> std::shared_ptr<mail::MailProvider> {
          auto& box = (*boxes)[account.id()];
          if (!box) box = std::make_shared<DemoMailProvider>(account.id(), account.email, boxes->size() == 1 ? 3 : 2);
          return box;
        });
    {
      mail::AccountStore store;
      store.upsert({"demo-ann", "ann@demo.example", mail::MailProviderKind::icloud, false});
      store.upsert({"demo-bob", "bob@demo.example", mail::MailProviderKind::fastmail, false});
    }
    restartMail(app);
  }
  mail::GmailController* mail = app.gmailController.get();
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
      mail->testUnreadCount.reset();
    } else {
      int value = 0;
      const auto& text = args[2];
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size()) {
        output("mail count: " + text + " is not a whole number");
        done();
        return true;
      }
      mail->testUnreadCount = value;
    }
    mail->updateIcon();
  }
  output(describe(*mail));
  done();
  return true;
}

}  // namespace MailIconConsole
