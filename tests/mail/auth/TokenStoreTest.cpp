/*
 * Checks where sign-in secrets end up when the token store works with a keychain and an
 * older-style JSON file side by side. The main test is a table: each case seeds both places, may
 * disturb the keychain, runs one action and compares the answer and what both places then hold.
 * The keychain is asked first; the file is a fallback that loses entries but gains none. The tests
 * share the driver's simulated world and the process-wide switch for keychain prompts, which each
 * action must leave as it found it. The last test repeats the work from several threads.
 */
#include "mail/auth/TokenStore.h"

#include "mail/auth/Keychain.h"
#include "platform/Files.h"
#include "platform/Keychain.h"
#include "platform/sim/KeychainWorld.h"
#include "platform/SystemLog.h"
#include "tests/support/TestWorld.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {

using Items = std::map<std::string, std::string>;  // "service/account" -> secret
enum class Action { get, set, remove };

// One row of the table. The keychain maps use "service/account" as the key, whereas file entries
// join the two with a zero byte. For a removal got stays empty, since deleteItem gives no answer
// to compare.
struct StoreCase {
  const char* name;
  Items keychainBefore;
  std::optional<std::string> fileBefore;  // none: no file
  std::function<void(sim::Driver&)> world;
  Action action;
  std::optional<std::string> got;  // get: the answer; set: "true"/"false"
  Items keychainAfter;
  std::optional<std::string> fileAfter;  // none: no file
  int unlockPrompts = 0;
};

std::string file(const std::vector<std::pair<std::string, std::string>>& entries) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : entries) json[key] = value;
  return json.dump();
}

// Joined piece by piece because a zero byte inside a plain literal would end the string there.
const std::string kAB = std::string("a") + '\0' + "b";
const std::string kXY = std::string("x") + '\0' + "y";

class TokenStoreTest : public testsupport::WorldTest {
 protected:
  // Seeds the keychain directly, not through the store under test. The key is split at its first
  // slash, so a service name in the table must not contain one.
  void putInKeychain(const Items& items) {
    for (const auto& [key, secret] : items) {
      const auto slash = key.find('/');
      ASSERT_EQ(platform::Keychain::addItem({key.substr(0, slash), key.substr(slash + 1)}, secret,
                                            platform::Keychain::Accessibility::whenUnlocked),
                platform::Keychain::kSuccess);
    }
  }
  Items keychainNow() const {
    Items items;
    for (const auto& item : driver.keychainItems()) items[item.service + "/" + item.account] = item.data;
    return items;
  }
  // Rewritten files compare as JSON (member order is free); others byte for byte.
  static bool sameFile(const std::string& actual, const std::string& expected) {
    // With exceptions switched off, text that is not JSON gives a discarded value. If either side
    // is discarded, the comparison falls back to exact bytes, which the cases with a broken file
    // need.
    const auto a = nlohmann::json::parse(actual, nullptr, false);
    const auto e = nlohmann::json::parse(expected, nullptr, false);
    if (!a.is_discarded() && !e.is_discarded()) return a == e;
    return actual == expected;
  }
};

TEST_F(TokenStoreTest, KeychainFirstTheFileOnlyReadAndShrunk) {
  // The lock stays after the refusal, and the cases using this expect two prompts from a single
  // call, against one when the unlock is granted.
  const auto refuseUnlock = [](sim::Driver& d) {
    d.lockKeychain();
    d.answerKeychainUnlock(false);
  };
  // A get that finds its secret in the file moves it: with entries a/b and x/y, reading a/b leaves
  // it in the keychain and x/y alone in the file. If the keychain cannot take the secret, the file
  // entry stays, so it is not lost. One member that is not a string makes the whole file count as
  // empty, and even a removal then leaves its bytes untouched.
  const std::vector<StoreCase> cases = {
      {"removing the last file entry deletes the file", {}, file({{kAB, "s"}}), nullptr, Action::remove, {}, {}, std::nullopt},
      {"removing a key held nowhere keeps other entries", {}, file({{kXY, "t"}}), nullptr, Action::remove, {}, {},
       file({{kXY, "t"}})},
      {"removing with no file creates none", {{"a/b", "k"}}, std::nullopt, nullptr, Action::remove, {}, {}, std::nullopt},
      {"a file entry moves into the keychain", {}, file({{kAB, "s"}, {kXY, "t"}}), nullptr, Action::get, "s",
       {{"a/b", "s"}}, file({{kXY, "t"}})},
      {"the keychain wins and the file stays", {{"a/b", "k"}}, file({{kAB, "f"}}), nullptr, Action::get, "k",
       {{"a/b", "k"}}, file({{kAB, "f"}})},
      {"a set clears the file entry", {}, file({{kAB, "old"}, {kXY, "t"}}), nullptr, Action::set, "true",
       {{"a/b", "new"}}, file({{kXY, "t"}})},
      {"a set updates an existing item", {{"a/b", "k"}}, std::nullopt, nullptr, Action::set, "true", {{"a/b", "new"}},
       std::nullopt},
      {"a file that is not JSON is empty", {}, "{\"a\\u0000b\": \"s\"", nullptr, Action::get, std::nullopt, {},
       "{\"a\\u0000b\": \"s\""},
      {"a JSON array is empty", {}, "[\"s\"]", nullptr, Action::get, std::nullopt, {}, "[\"s\"]"},
      {"one non-string member makes it all empty", {}, "{\"a\\u0000b\": \"s\", \"x\\u0000y\": 5}", nullptr, Action::get,
       std::nullopt, {}, "{\"a\\u0000b\": \"s\", \"x\\u0000y\": 5}"},
      {"a removal never rewrites a file it cannot read", {}, "{\"a\\u0000b\": \"s\", \"x\\u0000y\": 5}", nullptr,
       Action::remove, {}, {}, "{\"a\\u0000b\": \"s\", \"x\\u0000y\": 5}"},
      {"the member name is service, U+0000, account", {}, "{\"a\\u0000b\": \"s\"}", nullptr, Action::get, "s",
       {{"a/b", "s"}}, std::nullopt},
      {"a locked keychain unlocks at the prompt", {{"a/b", "k"}}, std::nullopt, [](sim::Driver& d) { d.lockKeychain(); },
       Action::get, "k", {{"a/b", "k"}}, std::nullopt, 1},
      {"a refused unlock falls back to the file without moving", {}, file({{kAB, "f"}}), refuseUnlock, Action::get, "f",
       {}, file({{kAB, "f"}}), 2},
      {"a refused unlock makes set fail, nothing in the file", {}, std::nullopt, refuseUnlock, Action::set, "false", {},
       std::nullopt, 2},
      {"an item that needs the user is not read", {{"a/b", "k"}}, std::nullopt,
       [](sim::Driver& d) { d.requireInteraction("a", "b"); }, Action::get, std::nullopt, {{"a/b", "k"}}, std::nullopt},
      {"an item that needs the user is not overwritten", {{"a/b", "k"}}, file({{kAB, "old"}}),
       [](sim::Driver& d) { d.requireInteraction("a", "b"); }, Action::set, "false", {{"a/b", "k"}}, file({{kAB, "old"}})},
      {"a failing add stores nothing anywhere", {}, std::nullopt, [](sim::Driver& d) { d.failKeychainWrites(true); },
       Action::set, "false", {}, std::nullopt},
      {"an unreadable lock status counts as unlocked", {{"a/b", "k"}}, std::nullopt,
       [](sim::Driver& d) { d.failKeychainStatus(true); }, Action::get, "k", {{"a/b", "k"}}, std::nullopt},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case its own home, named by its index in the table. The index comes from the
    // element's address, so the loop must iterate by reference; with a copy the subtraction would
    // be meaningless.
    sim::Driver::resetWorldForTesting(home() + "/" + std::to_string(&c - cases.data()));
    putInKeychain(c.keychainBefore);
    // Asked for after the reset, because the path belongs to the current home.
    const std::string path = mail::TokenStore::fileURL();
    // The file starts out readable by others (0644), so a mode of 0600 found later can come only
    // from a rewrite by the store.
    if (c.fileBefore) {
      ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(path), 0700));
      ASSERT_TRUE(platform::Files::writeAtomically(path, *c.fileBefore, 0644));
    }
    // Runs after the seeding, since a locked or failing keychain would refuse the seed items as
    // well.
    if (c.world) c.world(driver);

    std::optional<std::string> got;
    switch (c.action) {
      case Action::get: got = mail::TokenStore::get("a", "b"); break;
      case Action::set: got = mail::TokenStore::set("new", "a", "b") ? "true" : "false"; break;
      case Action::remove: mail::TokenStore::deleteItem("a", "b"); break;
    }
    EXPECT_EQ(got, c.got);
    driver.failKeychainStatus(false);
    EXPECT_EQ(keychainNow(), c.keychainAfter);
    const auto after = platform::Files::read(path);
    EXPECT_EQ(after.has_value(), c.fileAfter.has_value()) << (after ? *after : "no file");
    if (after && c.fileAfter) {
      EXPECT_TRUE(sameFile(*after, *c.fileAfter)) << *after;
    }
    // Changed contents are the sign of a rewrite. An untouched file keeps its 0644 and is not
    // checked.
    if (after && c.fileBefore && *after != *c.fileBefore) {
      // The word struct is needed here because the function stat has the same name as the type.
      struct stat info {};
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0600u) << "every rewrite is private";
    }
    EXPECT_EQ(driver.keychainUnlockPrompts(), c.unlockPrompts);
    // The switch applies to the whole process, so a call that left it off would silence prompts
    // for later keychain work too.
    EXPECT_EQ(platform::Keychain::userInteractionAllowed(), true) << "the quiet switch is put back";
  }
}

TEST_F(TokenStoreTest, NewItemsAreThisDeviceOnlyAndSecretsStayOutOfTheLog) {
  ASSERT_TRUE(mail::TokenStore::set("refresh-SECRET-1", "com.ovtek.Tarnfold.gmail", "sub-1"));
  // The second set for the same service and account must update the item, not add another, so
  // exactly one is left with the newer secret.
  ASSERT_TRUE(mail::TokenStore::set("refresh-SECRET-2", "com.ovtek.Tarnfold.gmail", "sub-1"));
  const auto items = driver.keychainItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data, "refresh-SECRET-2");
  EXPECT_EQ(items[0].accessibility, platform::Keychain::Accessibility::afterFirstUnlockThisDeviceOnly);
  EXPECT_EQ(mail::TokenStore::get("com.ovtek.Tarnfold.gmail", "sub-1"), "refresh-SECRET-2");
  mail::TokenStore::deleteItem("com.ovtek.Tarnfold.gmail", "sub-1");
  EXPECT_EQ(mail::TokenStore::get("com.ovtek.Tarnfold.gmail", "sub-1"), std::nullopt);
  EXPECT_FALSE(platform::Files::exists(mail::TokenStore::fileURL()));
  // Both secrets contain the marker SECRET, so one search covers them over the writes, reads and
  // removal above.
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
  }
}

TEST_F(TokenStoreTest, TheSimulatedKeychainPersistsPrivatelyPerHome) {
  ASSERT_TRUE(mail::Keychain::set("s", "svc", "acct"));
  // The simulated keychain keeps its items in a file tied to the home folder, and that file must
  // be readable by its owner alone.
  const std::string keychainFile = sim::KeychainWorld::fileForHome(home());
  struct stat info {};
  ASSERT_EQ(::stat(keychainFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // Another home is another keychain; coming back reads the first one from its file.
  sim::Driver::resetWorldForTesting(home() + "/other");
  EXPECT_EQ(mail::Keychain::get("svc", "acct"), std::nullopt);
  sim::Driver::resetWorldForTesting(home());
  EXPECT_EQ(mail::Keychain::get("svc", "acct"), "s");
}

TEST_F(TokenStoreTest, ThreadsShareTheStoreWithoutLosingAnEntry) {
  // Every thread drains its own file entry into the keychain while the others write theirs.
  nlohmann::json entries = nlohmann::json::object();
  // Uses the same key form as the store, service, zero byte, account, giving the entries moved/0
  // to moved/3.
  for (int t = 0; t < 4; ++t) entries["moved" + std::string(1, '\0') + std::to_string(t)] = "f" + std::to_string(t);
  const std::string path = mail::TokenStore::fileURL();
  ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(path), 0700));
  ASSERT_TRUE(platform::Files::writeAtomically(path, entries.dump(), 0600));
  std::vector<std::thread> threads;
  // Each thread has its own account, so it must read back exactly what it wrote last. What they
  // share is the JSON file: four threads shrink it at once, and an unguarded read and rewrite
  // could bring back an entry that another thread had just moved out.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      const std::string account = std::to_string(t);
      EXPECT_EQ(mail::TokenStore::get("moved", account), "f" + account);
      for (int round = 0; round < 20; ++round) {
        EXPECT_TRUE(mail::TokenStore::set("s" + std::to_string(round), "svc", account));
        EXPECT_EQ(mail::TokenStore::get("svc", account), "s" + std::to_string(round));
      }
      mail::TokenStore::deleteItem("svc", account);
    });
  }
  for (auto& thread : threads) thread.join();
  // The svc items were deleted by their threads, so the four moved secrets remain. The file is
  // gone because taking out its last entry deletes it.
  Items expected;
  for (int t = 0; t < 4; ++t) expected["moved/" + std::to_string(t)] = "f" + std::to_string(t);
  EXPECT_EQ(keychainNow(), expected);
  EXPECT_FALSE(platform::Files::exists(path));
  // The threads' calls overlap on this one switch, so restoring it must also work when one call
  // starts before another has ended.
  EXPECT_EQ(platform::Keychain::userInteractionAllowed(), true);
}

}  // namespace
