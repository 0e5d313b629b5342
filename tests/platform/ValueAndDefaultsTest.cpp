#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Value.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

using namespace platform;

namespace {

TEST(ValueJson, RoundTripKeepsEveryKind) {
  ValueDictionary dict{
      {"flag", true},
      {"count", std::int64_t{42}},
      {"wholeReal", 3.0},
      {"real", 0.25},
      {"text", "a \"quoted\" / text"},
      {"data", Bytes{0, 1, 254, 255}},
      {"when", DateValue{123.5}},
      {"list", ValueArray{1, "two", false}},
      {"nested", ValueDictionary{{"$tricky", 1}}},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"inf", -std::numeric_limits<double>::infinity()},
  };
  const auto back = Value::fromJson(Value(dict).toJson());
  ASSERT_TRUE(back.has_value());
  const auto* read = back->as<ValueDictionary>();
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->at("wholeReal").is<double>());
  EXPECT_TRUE(read->at("count").is<std::int64_t>());
  EXPECT_EQ(read->at("data"), Value(Bytes{0, 1, 254, 255}));
  EXPECT_EQ(read->at("when"), Value(DateValue{123.5}));
  EXPECT_EQ(read->at("nested"), Value(ValueDictionary{{"$tricky", 1}}));
  EXPECT_TRUE(std::isnan(*read->at("nan").doubleValue()));
  EXPECT_EQ(*read->at("inf").doubleValue(), -std::numeric_limits<double>::infinity());
  for (const char* key : {"flag", "count", "real", "text", "list"}) EXPECT_EQ(read->at(key), dict.at(key)) << key;
}

TEST(ValueJson, RejectsWhatHasNoPropertyListKind) {
  for (const char* text : {"", "{", "null", "[1, null]", "{\"$data\": \"!!\"}"}) {
    EXPECT_FALSE(Value::fromJson(text).has_value()) << text;
  }
}

TEST(ValueReads, NumbersConvertOnlyWhenExact) {
  EXPECT_EQ(Value(2.0).integerValue(), 2);
  EXPECT_FALSE(Value(2.5).integerValue().has_value());
  EXPECT_FALSE(Value(1e300).integerValue().has_value());
  EXPECT_EQ(Value(7).doubleValue(), 7.0);
  EXPECT_FALSE(Value("1").integerValue().has_value());
  EXPECT_FALSE(Value(1).boolValue().has_value());
}

class DefaultsTest : public testsupport::WorldTest {
 protected:
  std::string domainFile() const { return Paths::preferencesFolder() + "/com.ovtek.Quorvel.json"; }
};

TEST_F(DefaultsTest, TypedReadsTreatAnotherKindAsUnset) {
  Defaults& defaults = Defaults::standard();
  defaults.set("settings.flag", "YES");
  defaults.set("settings.count", 3.0);
  EXPECT_FALSE(defaults.boolean("settings.flag").has_value());
  EXPECT_EQ(defaults.string("settings.flag"), "YES");
  EXPECT_EQ(defaults.integer("settings.count"), 3);
  EXPECT_FALSE(defaults.boolean("settings.missing").has_value());
}

TEST_F(DefaultsTest, ValuesSurviveARestartAndAreWrittenOnceForABurst) {
  Defaults& defaults = Defaults::standard();
  for (int i = 0; i < 100; ++i) defaults.set("settings.counter", i);
  EXPECT_FALSE(Files::exists(domainFile()));  // the write waits for the burst to end
  driver.advance(1.0);
  ASSERT_TRUE(Files::exists(domainFile()));

  struct stat info {};
  ASSERT_EQ(::stat(domainFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  Defaults::reloadForTesting();
  EXPECT_EQ(Defaults::standard().integer("settings.counter"), 99);
}

TEST_F(DefaultsTest, UnreadableDomainIsMovedAsideBeforeAnythingOverwritesIt) {
  writeFile("Library/Preferences/com.ovtek.Quorvel.json", "{ not json");
  Defaults::reloadForTesting();
  EXPECT_FALSE(Defaults::standard().object("anything").has_value());
  Defaults::standard().set("settings.fresh", true);
  Defaults::synchronize();

  int asideCount = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Paths::preferencesFolder())) {
    if (entry.path().filename().string().starts_with("com.ovtek.Quorvel.json.unreadable-")) {
      ++asideCount;
      EXPECT_EQ(readFile(entry.path().string()), "{ not json");
    }
  }
  EXPECT_EQ(asideCount, 1);
}

TEST_F(DefaultsTest, PersistentDomainsAndGlobalKeys) {
  Defaults& defaults = Defaults::standard();
  EXPECT_FALSE(defaults.persistentDomain("com.ovtek.Voduzidi").has_value());
  writeFile("Library/Preferences/com.ovtek.Voduzidi.json", R"({"settings.old": true})");
  Defaults::reloadForTesting();
  const auto legacy = defaults.persistentDomain("com.ovtek.Voduzidi");
  ASSERT_TRUE(legacy.has_value());
  EXPECT_EQ(legacy->at("settings.old"), Value(true));

  Defaults::setGlobalValue("NSStatusItemSpacing", Value(8), DefaultsHost::currentHost);
  EXPECT_EQ(defaults.integer("NSStatusItemSpacing"), 8);  // the standard domain falls back to global keys
  EXPECT_FALSE(Defaults::globalValue("NSStatusItemSpacing", DefaultsHost::anyHost).has_value());
}

class FilesTest : public testsupport::WorldTest {};

TEST_F(FilesTest, AtomicWriteReplacesWholeFileWithTheGivenMode) {
  const std::string path = home() + "/secret.json";
  ASSERT_TRUE(Files::writeAtomically(path, "old", 0644).has_value());
  ASSERT_TRUE(Files::writeAtomically(path, "new", Files::kPrivateFile).has_value());
  EXPECT_EQ(readFile(path), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (const auto& entry : std::filesystem::directory_iterator(home())) {
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "temp file left behind";
  }
}

TEST_F(FilesTest, FailuresAreValues) {
  const auto missing = Files::read(home() + "/nope");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_FALSE(Files::writeAtomically(home() + "/no/such/folder/file", "x", 0600).has_value());
}

TEST_F(FilesTest, PrivateFoldersAreCreatedWithTheirParents) {
  const std::string path = home() + "/a/b/private";
  ASSERT_TRUE(Files::createFolders(path, Files::kPrivateFolder).has_value());
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FilesTest, AppendNeverTruncates) {
  const std::string path = home() + "/log.txt";
  ASSERT_TRUE(Files::append(path, "one\n", 0600).has_value());
  ASSERT_TRUE(Files::append(path, "two\n", 0600).has_value());
  EXPECT_EQ(readFile(path), "one\ntwo\n");
}

}  // namespace
