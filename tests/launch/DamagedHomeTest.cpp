#include "tests/launch/AppDelegateFixture.h"

#include "clipboard/ClipboardHistoryStore.h"
#include "mail/auth/TokenStore.h"
#include "mail/controller/AccountStore.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {
namespace {

struct DamagedFile {
  std::string path;
  std::string damaged;
};

struct DamagedKey {
  const char* key;
  const char* damaged;
};

// Stores kept as data under one key of the preferences: each holds what its reader refuses.
const std::vector<DamagedKey> kDamagedKeys{
    {"settings.appLaunchStats", "\x01\x02 not json"},
    {"settings.usageHistory", "{not a list"},
    {"settings.textExpansionSnippets", R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":"sig"}])"},
    {"settings.aiManualSubscriptions", "[{\"id\": 3"},
};

enum class PreferencesDamage { keysInside, wholeFile };

class DamagedHomeTest : public AppDelegateTest, public ::testing::WithParamInterface<PreferencesDamage> {
 protected:
  static std::string preferencesFile(const std::string& domain) {
    return platform::Paths::join(platform::Paths::preferencesFolder(), domain + ".json");
  }

  // Every store the program reads from a file, damaged; the preferences damaged as the case says.
  void damageHome() {
    files = {
        {mail::AccountStore::fileURL(), "{\"accounts\": [ truncated"},
        {mail::TokenStore::fileURL(), "{\"gmail\": 7, "},
        {ClipboardHistoryStore::historyFilePath(), R"({"entries":[{"kind":"video"}]})"},
        {platform::Paths::join(platform::Paths::dataFolder(), "app_folders.json"), "\xff\xfe garbage"},
        {preferencesFile(platform::Defaults::kGlobalDomain), "{ not json"},
    };
    if (GetParam() == PreferencesDamage::keysInside) {
      // Readable values beside the damaged ones.
      set("settings.pollMinutes", std::int64_t{7});
      set("settings.foldersFavorites", platform::ValueArray{platform::Value(std::string("~/Projects"))});
      for (const auto& [key, damaged] : kDamagedKeys) {
        const std::string bytes(damaged);
        set(key, platform::Value(platform::Bytes(bytes.begin(), bytes.end())));
      }
      platform::Defaults::synchronize();
    } else {
      files.push_back({preferencesFile(platform::Defaults::standardDomainName()), "[\"half a list\""});
    }
    platform::Defaults::reloadForTesting();
    for (const auto& file : files) {
      ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(file.path), 0700).has_value());
      ASSERT_TRUE(platform::Files::writeAtomically(file.path, file.damaged, 0600).has_value());
    }
  }

  // Starts the program as a fresh process would and lets it settle; what it changed is on disk after.
  void start() {
    delegate.reset();
    resetProcessState();
    platform::Defaults::reloadForTesting();
    AppDelegate& app = launch();
    driver.runUntilIdle();
    EXPECT_NE(app.dodiRerManager(), nullptr);
    EXPECT_FALSE(featureItemsOnBar().empty());
    platform::Defaults::synchronize();
  }

  static std::string storedText(const std::string& key) {
    const auto data = defaults().data(key);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }

  // Each damaged store is either still where it was or set aside under the first name of the
  // shared rule, byte for byte; none is copied aside twice.
  void expectNothingLost(const std::string& when) {
    for (const auto& file : files) {
      const bool inPlace = readFile(file.path) == file.damaged;
      const bool setAside = readFile(file.path + ".unreadable") == file.damaged;
      EXPECT_TRUE(inPlace || setAside) << when << ": " << file.path;
      if (setAside) {
        EXPECT_NE(readFile(file.path), file.damaged) << when << ": " << file.path;
      }
    }
    if (GetParam() != PreferencesDamage::keysInside) return;
    for (const auto& [key, damaged] : kDamagedKeys) {
      const bool inPlace = storedText(key) == damaged;
      const bool setAside = storedText(std::string(key) + ".unreadable") == damaged;
      EXPECT_TRUE(inPlace || setAside) << when << ": " << key;
    }
    EXPECT_EQ(defaults().integer("settings.pollMinutes"), 7) << when;
    EXPECT_EQ(settings().foldersFavorites(), std::vector<std::string>{"~/Projects"}) << when;
  }

  // Anything kept aside more than once, on disk or under a key.
  std::vector<std::string> setAsideAgain() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".unreadable.") != std::string::npos) found.push_back(entry.path().string());
    }
    for (const auto& [key, value] : defaults().dictionaryRepresentation()) {
      if (key.find(".unreadable.") != std::string::npos) found.push_back(key);
    }
    return found;
  }

  std::vector<DamagedFile> files;
};

TEST_P(DamagedHomeTest, StartsKeepsEveryDamagedStoreAndStartsCleanAgain) {
  damageHome();

  start();
  expectNothingLost("first start");
  EXPECT_TRUE(setAsideAgain().empty());
  // The preferences were written at the first start, so a damaged domain file is already aside.
  if (GetParam() == PreferencesDamage::wholeFile) {
    EXPECT_EQ(readFile(preferencesFile(platform::Defaults::standardDomainName()) + ".unreadable"), "[\"half a list\"");
  }

  start();
  expectNothingLost("second start");
  EXPECT_TRUE(setAsideAgain().empty()) << ::testing::PrintToString(setAsideAgain());
}

INSTANTIATE_TEST_SUITE_P(Preferences, DamagedHomeTest,
                         ::testing::Values(PreferencesDamage::keysInside, PreferencesDamage::wholeFile),
                         [](const ::testing::TestParamInfo<PreferencesDamage>& info) {
                           return info.param == PreferencesDamage::keysInside ? std::string("KeysInside")
                                                                              : std::string("WholeFile");
                         });

}  // namespace
}  // namespace testsupport
