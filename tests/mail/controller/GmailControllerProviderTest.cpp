/*
 * Checks which mail provider the controller makes for an account kind, depending on the client
 * files in its support folder. start() writes the chosen files and then builds the controller, and
 * the tests tell the result's type by dynamic casts. The same rules are followed for stored
 * accounts, for accounts passed in directly and for sign-ins that have no account yet.
 */
#include "mail/controller/GmailController.h"

#include "app/WindowCoordinator.h"
#include "mail/auth/TokenStore.h"
#include "mail/controller/AccountStore.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/gmail/GmailAPI.h"
#include "mail/graph/GraphMailAPI.h"
#include "mail/imap/IMAPMailProvider.h"
#include "mail/model/Account.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace mail;

namespace {

// The providers a controller makes from the client files it found when it started.
class GmailControllerProviderTest : public testsupport::WorldTest {
 protected:
  // The controller has to go before the world it runs in. The pointer is empty when a test has
  // already reset it, hence the check.
  void TearDown() override {
    if (controller) controller->tearDown();
    controller.reset();
    WorldTest::TearDown();
  }
  GmailController& start(bool gmailFile, bool outlookFile) {
    if (gmailFile) writeFile("Library/Application Support/Tarnfold/gmail_oauth.json", R"({"client_id":"g-1"})");
    if (outlookFile) writeFile("Library/Application Support/Tarnfold/outlook_oauth.json", R"({"client_id":"o-1"})");
    controller = std::make_unique<GmailController>(notifier, *windows);
    return *controller;
  }

  // The notifier and the windows are handed to the controller, so they are declared first: members
  // are destroyed in reverse order, which lets both outlive it.
  GmailNotifier notifier;
  std::shared_ptr<WindowCoordinator> windows = std::make_shared<WindowCoordinator>();
  std::unique_ptr<GmailController> controller;
};

TEST_F(GmailControllerProviderTest, EachKindGetsItsProviderOnlyWithItsClientFile) {
  TokenStore::set("refresh-o", GraphMailAPI::kCredentialService, "sub-o");
  struct Case {
    bool gmailFile, outlookFile;
    MailProviderKind kind;
    std::string made;  // "gmail", "graph", "imap" or "" for none
  };
  // A client file helps just its own kind: the Outlook file alone gives a Gmail account nothing.
  // iCloud needs neither file, while the plain imap account here gets no provider even with both.
  const Case cases[] = {
      {true, false, MailProviderKind::gmail, "gmail"},     {false, true, MailProviderKind::gmail, ""},
      {false, true, MailProviderKind::outlook, "graph"},   {true, false, MailProviderKind::outlook, ""},
      {false, false, MailProviderKind::icloud, "imap"},    {true, true, MailProviderKind::imap, ""},
  };
  for (const Case& c : cases) {
    auto& mail = start(c.gmailFile, c.outlookFile);
    const Account account{"sub-o", "olga@example.com", c.kind, false};
    const auto made = mail.makeProvider(account);
    // Stays empty when no provider was made, since casting a null pointer gives null again.
    std::string kind;
    if (std::dynamic_pointer_cast<GmailAPI>(made)) kind = "gmail";
    if (std::dynamic_pointer_cast<GraphMailAPI>(made)) kind = "graph";
    if (std::dynamic_pointer_cast<IMAPMailProvider>(made)) kind = "imap";
    EXPECT_EQ(kind, c.made) << rawValue(c.kind) << c.gmailFile << c.outlookFile;
    if (auto graph = std::dynamic_pointer_cast<GraphMailAPI>(made)) {
      EXPECT_EQ(graph->account(), "sub-o");
      EXPECT_EQ(graph->email(), "olga@example.com");
    }
    controller->tearDown();
    controller.reset();
    // Files left behind would reach the next case. The first writes the Gmail file, and the second
    // expects a Gmail account to get nothing.
    std::filesystem::remove_all(home() + "/Library/Application Support/Tarnfold");
  }
}

TEST_F(GmailControllerProviderTest, PendingProvidersHaveNoAccountYet) {
  auto& mail = start(false, true);
  const auto graph = std::dynamic_pointer_cast<GraphMailAPI>(mail.makePendingProvider(MailProviderKind::outlook));
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->account(), "");
  EXPECT_EQ(graph->email(), "");
  // The Gmail file is absent here. iCloud gets no pending provider either, although a complete
  // iCloud account gets one without a file.
  EXPECT_FALSE(mail.makePendingProvider(MailProviderKind::gmail));
  EXPECT_FALSE(mail.makePendingProvider(MailProviderKind::icloud));
}

// A stored Microsoft account becomes a context once its client file is there.
TEST_F(GmailControllerProviderTest, StoredOutlookAccountGetsAContext) {
  AccountStore store;
  // Stored before start(), because the controller builds its contexts from the accounts it finds
  // then. The context's key is the kind and the id joined by a colon.
  store.upsert(Account{"sub-o", "olga@example.com", MailProviderKind::outlook, false});
  auto& mail = start(false, true);
  EXPECT_TRUE(mail.contexts().contains("outlook:sub-o"));
  EXPECT_EQ(mail.state(), GmailController::State::signedIn);
}

}  // namespace
