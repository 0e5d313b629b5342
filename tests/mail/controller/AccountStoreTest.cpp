#include "mail/controller/AccountStore.h"

#include "mail/model/SettingsAccountRow.h"
#include "mail/windows/dropdown/AddAccountRow.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/TestWorld.h"

#include <sys/stat.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace mail;

namespace {

class AccountStoreTest : public testsupport::WorldTest {
 protected:
  std::string path() const { return AccountStore::fileURL(); }
  std::string relativePath() const { return "Library/Application Support/Tarnfold/accounts.json"; }
  static mode_t modeOf(const std::string& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
  }
};

const Account kGmail{"1234567890", "ann@gmail.com", MailProviderKind::gmail, false};
const Account kIcloud{"bob@icloud.com", "bob@icloud.com", MailProviderKind::icloud, false};

TEST_F(AccountStoreTest, ProviderKindsRoundTripTheirExactRawValues) {
  const std::vector<std::tuple<MailProviderKind, std::string, std::string>> kinds = {
      {MailProviderKind::gmail, "gmail", "Gmail"},
      {MailProviderKind::gmailIMAP, "gmailimap", "Gmail (App Password)"},
      {MailProviderKind::outlook, "outlook", "Outlook"},
      {MailProviderKind::icloud, "icloud", "iCloud"},
      {MailProviderKind::yahoo, "yahoo", "Yahoo"},
      {MailProviderKind::fastmail, "fastmail", "Fastmail"},
      {MailProviderKind::imap, "imap", "IMAP"},
  };
  ASSERT_EQ(kAllMailProviderKinds.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const auto& [kind, raw, name] = kinds[i];
    EXPECT_EQ(kAllMailProviderKinds[i], kind);
    EXPECT_EQ(rawValue(kind), raw);
    EXPECT_EQ(title(kind), name);
    EXPECT_EQ(mailProviderKind(raw), kind);
  }
  EXPECT_EQ(mailProviderKind("gmailIMAP"), std::nullopt);
  EXPECT_EQ(mailProviderKind("GMAIL"), std::nullopt);
  EXPECT_EQ(mailProviderKind(""), std::nullopt);
}

TEST_F(AccountStoreTest, IdsJoinKindAndKeySoOneKeyUnderTwoKindsIsTwoAccounts) {
  const Account viaApi{"ann@gmail.com", "ann@gmail.com", MailProviderKind::gmail, false};
  const Account viaImap{"ann@gmail.com", "ann@gmail.com", MailProviderKind::gmailIMAP, false};
  EXPECT_EQ(viaApi.id(), "gmail:ann@gmail.com");
  EXPECT_EQ(viaImap.id(), "gmailimap:ann@gmail.com");
  EXPECT_NE(viaApi, viaImap);
  Account reauth = viaApi;
  reauth.needsReauth = true;
  EXPECT_NE(reauth, viaApi);  // same id, different value
  const std::unordered_set<Account> set = {viaApi, viaImap, reauth, viaApi};
  EXPECT_EQ(set.size(), 3u);
}

TEST_F(AccountStoreTest, MissingFileGivesNoAccountsAndWritesNothing) {
  AccountStore store;
  EXPECT_TRUE(store.accounts().empty());
  EXPECT_FALSE(platform::Files::exists(path()));
}

TEST_F(AccountStoreTest, LoadsDefaultsForMissingOrNullProviderAndReauth) {
  writeFile(relativePath(),
            R"([{"googleSub":"s1","email":"a@gmail.com"},)"
            R"({"googleSub":"s2","email":"b@x.org","provider":"fastmail","needsReauth":true,"extra":[1]},)"
            R"({"googleSub":"s3","email":"c@x.org","provider":null,"needsReauth":null}])");
  AccountStore store;
  const std::vector<Account> expected = {{"s1", "a@gmail.com", MailProviderKind::gmail, false},
                                         {"s2", "b@x.org", MailProviderKind::fastmail, true},
                                         {"s3", "c@x.org", MailProviderKind::gmail, false}};
  EXPECT_EQ(store.accounts(), expected);
}

TEST_F(AccountStoreTest, UpsertReplacesInPlaceAndRemoveRewritesTheFile) {
  {
    AccountStore store;
    store.upsert(kGmail);
    store.upsert(kIcloud);
    Account changed = kGmail;
    changed.email = "ann.new@gmail.com";
    changed.needsReauth = true;
    store.upsert(changed);
    ASSERT_EQ(store.accounts().size(), 2u);
    EXPECT_EQ(store.accounts()[0], changed);
    EXPECT_EQ(store.accounts()[1], kIcloud);
  }
  EXPECT_EQ(modeOf(path()), 0600u);
  EXPECT_EQ(modeOf(platform::Paths::dataFolder()), 0700u);
  {
    AccountStore reloaded;
    ASSERT_EQ(reloaded.accounts().size(), 2u);
    EXPECT_EQ(reloaded.accounts()[0].email, "ann.new@gmail.com");
    EXPECT_TRUE(reloaded.accounts()[0].needsReauth);
    // A removal that matches nothing still rewrites the file.
    ASSERT_TRUE(platform::Files::remove(path()).has_value());
    reloaded.remove("gmail:nobody");
    EXPECT_TRUE(platform::Files::exists(path()));
    reloaded.remove(kGmail.id());
    EXPECT_EQ(reloaded.accounts(), std::vector<Account>{kIcloud});
  }
  AccountStore last;
  EXPECT_EQ(last.accounts(), std::vector<Account>{kIcloud});
}

TEST_F(AccountStoreTest, UnreadableFileIsSetAsideBeforeTheFirstSave) {
  const std::string original =
      R"([{"googleSub":"s1","email":"a@gmail.com","provider":"gmail"},)"
      R"({"googleSub":"s2","email":"b@x.org","provider":"hotmail"}])";
  writeFile(relativePath(), original);
  AccountStore store;
  EXPECT_TRUE(store.accounts().empty());
  EXPECT_EQ(readFile(path()), original);  // loading writes nothing

  store.upsert(kIcloud);
  EXPECT_EQ(readFile(path() + ".unreadable"), original);
  EXPECT_EQ(AccountStore().accounts(), std::vector<Account>{kIcloud});
  store.upsert(kGmail);  // later saves leave the copy alone
  EXPECT_EQ(readFile(path() + ".unreadable"), original);

  // A second unreadable file never replaces the copy kept from the first.
  writeFile(relativePath(), "not json");
  AccountStore again;
  again.remove("x");
  EXPECT_EQ(readFile(path() + ".unreadable"), original);
  EXPECT_EQ(readFile(path() + ".unreadable.2"), "not json");
}

TEST_F(AccountStoreTest, WrongTypesMakeTheWholeFileUnreadable) {
  for (const std::string& text : {std::string(R"({"googleSub":"s","email":"e"})"),
                                  std::string(R"([{"googleSub":"s"}])"),
                                  std::string(R"([{"googleSub":1,"email":"e"}])"),
                                  std::string(R"([{"googleSub":"s","email":"e","needsReauth":"yes"}])"),
                                  std::string(R"([{"googleSub":"s","email":"e","provider":7}])"),
                                  std::string(R"([["s","e"]])"), std::string("")}) {
    EXPECT_EQ(Account::decodeList(text), std::nullopt) << text;
  }
  EXPECT_EQ(Account::decodeList("[]"), std::vector<Account>{});
}

TEST_F(AccountStoreTest, SettingsRowsAndLabels) {
  const std::vector<Account> accounts = {kGmail, {"o1", "", MailProviderKind::outlook, true}};
  const std::vector<SettingsAccountRow> rows = SettingsAccountRow::rows(accounts);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (SettingsAccountRow{"gmail:1234567890", "ann@gmail.com", MailProviderKind::gmail, false}));
  EXPECT_EQ(rows[0].label(), "ann@gmail.com - Gmail");
  EXPECT_EQ(rows[1].label(), "Outlook");
  EXPECT_TRUE(rows[1].needsReauth);
}

TEST_F(AccountStoreTest, AddAccountRowsOfferOneGmailChoice) {
  using K = MailProviderKind;
  const struct {
    std::vector<K> configured;
    std::vector<AddAccountRow> expected;
  } cases[] = {
      {{K::gmailIMAP, K::icloud, K::yahoo, K::fastmail},
       {AddAccountRow::gmail(false), AddAccountRow::provider(K::icloud), AddAccountRow::provider(K::yahoo),
        AddAccountRow::provider(K::fastmail)}},
      {{K::gmail, K::gmailIMAP, K::outlook}, {AddAccountRow::gmail(true), AddAccountRow::provider(K::outlook)}},
      {{K::outlook, K::gmailIMAP, K::gmail}, {AddAccountRow::provider(K::outlook), AddAccountRow::gmail(true)}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(AddAccountRow::rows(c.configured), c.expected);
  EXPECT_NE(AddAccountRow::gmail(true), AddAccountRow::gmail(false));
  EXPECT_NE(AddAccountRow::provider(K::yahoo), AddAccountRow::provider(K::icloud));
}

}  // namespace
