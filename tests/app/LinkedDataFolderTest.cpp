#include "launchers/AppFolderStore.h"
#include "mail/controller/AccountStore.h"
#include "mail/gmail/GmailConfig.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::UnorderedElementsAre;

namespace {

class LinkedDataFolderTest : public testsupport::WorldTest {};

const std::map<std::string, std::string> kPlanted = {
    {"accounts.json", R"([{"googleSub":"eve@example.com","email":"eve@example.com","provider":"fastmail","needsReauth":false}])"},
    {"app_folders.json", R"({"placement":"top","folders":[{"id":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8",)"
                         R"("name":"Planted","members":["com.example.a"]}]})"},
    {"gmail_oauth.json", R"({"client_id":"planted"})"},
};

// The data folder a link to a folder another user holds: their accounts, app folders and
// sign-in settings are never read, nothing of ours is written there, and each store keeps
// working in memory.
TEST_F(LinkedDataFolderTest, StoresNeitherReadNorWriteThroughIt) {
  const std::string shared = platform::Paths::join(home(), "shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  for (const auto& [name, text] : kPlanted) writeFile("shared/" + name, text);
  if (::geteuid() == 0) { ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0); }
  const std::string data = platform::Paths::dataFolder();
  ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(data), 0700));
  ASSERT_EQ(::symlink(shared.c_str(), data.c_str()), 0);

  mail::AccountStore accounts;
  EXPECT_TRUE(accounts.accounts().empty());
  accounts.upsert(mail::Account{"bob@icloud.com", "bob@icloud.com", mail::MailProviderKind::icloud, false});
  EXPECT_EQ(accounts.accounts().size(), 1u);

  AppFolderStore folders;
  EXPECT_TRUE(folders.folders().empty());
  folders.createFolder("Work");
  EXPECT_EQ(folders.folders().size(), 1u);

  EXPECT_EQ(mail::GmailConfig::load(), std::nullopt);

  for (const auto& [name, text] : kPlanted) EXPECT_EQ(readFile(platform::Paths::join(shared, name)), text) << name;
  EXPECT_THAT(*platform::Files::listFolder(shared),
              UnorderedElementsAre("accounts.json", "app_folders.json", "gmail_oauth.json"));
  int said = 0;
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    said += entry.text == "data folder " + data + " is a symbolic link; what is kept there stays in memory";
  }
  EXPECT_EQ(said, 1);
}

}  // namespace
