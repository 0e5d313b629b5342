#include "app/WindowCoordinator.h"
#include "mail/auth/TokenStore.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailController.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/polling/MailPolling.h"
#include "platform/posix/ImapClient.h"
#include "tests/mail/live/LiveMailTest.h"
#include "tests/mail/live/TcpProxy.h"

#include <cstdlib>

namespace livemail {
namespace {

using mail::MailProviderKind;

// Dovecot holds back answers to logins from an address that was refused before, up to 15 s
// (its auth penalty); earlier tests refuse wrong passwords from this very address.
constexpr double kRefusedLoginSeconds = 60;

// An iCloud account on the real IMAP server, reached through a relay the test can cut as a
// network change would; its password is changed on the server between two checks.
class IMAPPasswordChangeTest : public LiveMailTest {
 protected:
  void SetUp() override {
    LiveMailTest::SetUp();
    if (HasFatalFailure()) return;
    proxy = std::make_unique<TcpProxy>(servers.imaps);
    auto where = settings();
    where.imapPort = proxy->port();
    mail::ServerPreset::setForTesting(MailProviderKind::icloud, where);
  }
  void TearDown() override {
    if (controller) controller->tearDown();
    controller.reset();
    driver.runUntilIdle();
    // The next run, and every other test, meets the password the script gave the user.
    if (!servers.users.empty()) changePassword(servers.users.at(user));
    mail::ServerPreset::setForTesting(MailProviderKind::icloud, std::nullopt);
    LiveMailTest::TearDown();
  }
  void changePassword(const std::string& password) {
    const std::string command = std::string("'") + QUORVEL_MAIL_SERVERS_SCRIPT + "' passwd '" + QUORVEL_MAIL_SERVERS +
                                "' '" + user + "' '" + password + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::shared_ptr<mail::IMAPMailProvider> imap() const {
    return std::dynamic_pointer_cast<mail::IMAPMailProvider>(controller->contexts().at(id).api);
  }

  const std::string user = "heidi@localhost";  // no other test signs in as her
  const std::string id = "icloud:heidi@localhost";
  std::unique_ptr<TcpProxy> proxy;
  mail::GmailNotifier notifier;
  std::shared_ptr<WindowCoordinator> windows = std::make_shared<WindowCoordinator>();
  std::unique_ptr<mail::GmailController> controller;
};

TEST_F(IMAPPasswordChangeTest, ARefusedLoginAtACheckAsksForSignInAndTheFormTakesTheNewPassword) {
  ASSERT_TRUE(mail::TokenStore::set(servers.users.at(user), mail::IMAPMailProvider::kCredentialService, id));
  mail::AccountStore().upsert({user, user, MailProviderKind::icloud, false});
  controller = std::make_unique<mail::GmailController>(notifier, *windows);
  auto& mail = *controller;
  ASSERT_TRUE(waitFor([&] { return mail.lastChecked().has_value(); }, kRefusedLoginSeconds));
  EXPECT_FALSE(mail.contexts().at(id).account.needsReauth);

  // The password changes on the server; the next check has to log in again.
  changePassword("changed-on-server");
  proxy->cut();
  ASSERT_TRUE(waitFor([&] { return !imap()->serverForTesting() || !imap()->serverForTesting()->isConnected(); }));
  mail.refreshNow();
  ASSERT_TRUE(waitFor([&] { return mail.contexts().at(id).account.needsReauth; }, kRefusedLoginSeconds));
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>("Session expired - sign in again"));
  EXPECT_EQ(mail.reconnectRows().size(), 1u);
  ASSERT_EQ(mail.settingsAccountSnapshot().size(), 1u);
  EXPECT_TRUE(mail.settingsAccountSnapshot()[0].needsReauth);
  ASSERT_EQ(mail::AccountStore().accounts().size(), 1u);
  EXPECT_TRUE(mail::AccountStore().accounts()[0].needsReauth);
  EXPECT_FALSE(mail.polling().pollTimer(id));

  // The form for the same address signs in again with the new password instead of refusing.
  const auto stale = mail.contexts().at(id).api;
  answerIMAPForm(user, "changed-on-server");
  mail.beginAddIMAPAccount(MailProviderKind::icloud);
  ASSERT_TRUE(waitFor([&] { return !mail.contexts().at(id).account.needsReauth; }, kRefusedLoginSeconds));
  EXPECT_NE(mail.contexts().at(id).api, stale);
  EXPECT_FALSE(mail.statusLine());
  EXPECT_EQ(mail::TokenStore::get(mail::IMAPMailProvider::kCredentialService, id),
            std::optional<std::string>("changed-on-server"));
  EXPECT_FALSE(mail::AccountStore().accounts()[0].needsReauth);
  const auto checked = *mail.lastChecked();
  driver.advance(1);
  mail.refreshNow();
  EXPECT_TRUE(waitFor([&] { return *mail.lastChecked() > checked; }, kRefusedLoginSeconds));

  // Once healthy, the same address is refused again as already added.
  answerIMAPForm(user, "changed-on-server");
  mail.beginAddIMAPAccount(MailProviderKind::icloud);
  EXPECT_EQ(mail.statusLine(), std::optional<std::string>(user + " is already added"));
}

}  // namespace
}  // namespace livemail
