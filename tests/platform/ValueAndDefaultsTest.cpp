#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLog.h"
#include "platform/Value.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

Value nested(int levels) {
  Value value = "leaf";
  for (int i = 0; i < levels; ++i) value = Value(ValueArray{std::move(value)});
  return value;
}

TEST(ValueJson, DepthIsLimitedBothWays) {
  EXPECT_TRUE(nested(Value::kMaxDepth).isWithinDepth());
  EXPECT_FALSE(nested(Value::kMaxDepth + 1).isWithinDepth());
  EXPECT_EQ(Value::fromJson(nested(Value::kMaxDepth).toJson()), nested(Value::kMaxDepth));
  EXPECT_EQ(nested(Value::kMaxDepth + 1).toJson(), "null");
  EXPECT_FALSE(Value::fromJson("[" + nested(Value::kMaxDepth).toJson() + "]").has_value());
  // Tags add JSON levels a value does not have; they still read back at the limit.
  Value tagged = Value(ValueDictionary{{"$x", Value(DateValue{std::numeric_limits<double>::infinity()})}});
  for (int i = 1; i < Value::kMaxDepth; ++i) tagged = Value(ValueDictionary{{"$x", std::move(tagged)}});
  EXPECT_EQ(Value::fromJson(tagged.toJson()), tagged);
  // About 40 KB of brackets used to crash every launch.
  EXPECT_FALSE(Value::fromJson(std::string(20000, '[') + std::string(20000, ']')).has_value());
  EXPECT_FALSE(Value::fromJson("{\"a\":" + std::string(20000, '{') + std::string(20000, '}') + "}").has_value());
}

TEST(ValueReads, NumbersConvertOnlyWhenExact) {
  EXPECT_EQ(Value(2.0).integerValue(), 2);
  EXPECT_FALSE(Value(2.5).integerValue().has_value());
  EXPECT_FALSE(Value(1e300).integerValue().has_value());
  EXPECT_EQ(Value(7).doubleValue(), 7.0);
  EXPECT_FALSE(Value("1").integerValue().has_value());
  EXPECT_FALSE(Value(1).boolValue().has_value());
  // A Boolean another program kept as a number bridges as 0 or 1 only.
  EXPECT_EQ(Value(1).bridgedBool(), true);
  EXPECT_EQ(Value(0.0).bridgedBool(), false);
  EXPECT_EQ(Value(false).bridgedBool(), false);
  EXPECT_FALSE(Value(2).bridgedBool().has_value());
  EXPECT_FALSE(Value(0.5).bridgedBool().has_value());
  EXPECT_FALSE(Value("YES").bridgedBool().has_value());
}

class DefaultsTest : public testsupport::WorldTest {
 protected:
  std::string domainFile() const { return Paths::preferencesFolder() + "/com.ovtek.Quorvel.json"; }
};

TEST_F(DefaultsTest, TypedReadsTreatAnotherKindAsUnset) {
  Defaults& defaults = Defaults::standard();
  defaults.set("settings.flag", "YES");
  defaults.set("settings.list", ValueArray{1});
  EXPECT_EQ(defaults.string("settings.flag"), "YES");
  EXPECT_FALSE(defaults.string("settings.list").has_value());
  EXPECT_FALSE(defaults.real("settings.flag").has_value());
  EXPECT_FALSE(defaults.array("settings.flag").has_value());
  EXPECT_FALSE(defaults.boolean("settings.missing").has_value());
  EXPECT_FALSE(defaults.integer("settings.missing").has_value());
}

// The system's Boolean read: the numbers 1 and 1.0 and the strings "true", "YES" and "1" are
// true; its integer read: true is 1, a real becomes the greatest integer not above it, a
// numeric string its number.
TEST_F(DefaultsTest, BooleanAndIntegerReadNumbersStringsAndBooleansAsTheSystemDoes) {
  Defaults& defaults = Defaults::standard();
  struct Case {
    const char* name;
    Value stored;
    std::optional<bool> boolean;
    std::optional<std::int64_t> integer;
  };
  const Case cases[] = {
      {"integer 1 written by another program", Value(1), true, 1},
      {"integer 0", Value(0), false, 0},
      {"integer 2", Value(2), true, 2},
      {"real 1.0", Value(1.0), true, 1},
      {"real 2.67", Value(2.67), true, 2},
      {"real -2.5", Value(-2.5), true, -3},
      {"Boolean true", Value(true), true, 1},
      {"Boolean false", Value(false), false, 0},
      {"string YES", Value("YES"), true, 0},
      {"string yes", Value("yes"), true, 0},
      {"string true", Value("true"), true, 0},
      {"string TRUE", Value("TRUE"), true, 0},
      {"string NO", Value("NO"), false, 0},
      {"string false", Value("false"), false, 0},
      {"string 1", Value("1"), true, 1},
      {"string 0", Value("0"), false, 0},
      {"string 123", Value("123"), true, 123},
      {"string with a leading integer", Value("  -42 apples"), true, -42},
      {"string without a number", Value("maybe"), false, 0},
      {"string beyond 64 bits", Value("99999999999999999999"), true, std::numeric_limits<std::int64_t>::max()},
      {"data", Value(Bytes{1}), std::nullopt, std::nullopt},
      {"array", Value(ValueArray{1}), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    defaults.set("settings.read", c.stored);
    EXPECT_EQ(defaults.boolean("settings.read"), c.boolean) << c.name;
    EXPECT_EQ(defaults.integer("settings.read"), c.integer) << c.name;
  }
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
  Defaults::synchronize();
  EXPECT_EQ(readFile(domainFile()), "{ not json");  // nothing written, nothing moved yet
  Defaults::standard().set("settings.fresh", true);
  Defaults::synchronize();
  EXPECT_EQ(readFile(domainFile() + ".unreadable"), "{ not json");

  // A second bad file never replaces the first copy.
  writeFile("Library/Preferences/com.ovtek.Quorvel.json", "[]");
  Defaults::reloadForTesting();
  Defaults::standard().set("settings.fresh", false);
  Defaults::synchronize();
  EXPECT_EQ(readFile(domainFile() + ".unreadable"), "{ not json");
  EXPECT_EQ(readFile(domainFile() + ".unreadable.2"), "[]");
  Defaults::reloadForTesting();
  EXPECT_EQ(Defaults::standard().boolean("settings.fresh"), false);
}

// A file that is there but cannot be read must not be taken for an empty one and replaced.
// Root reads a 0000 file anyway, so that row is kept either way; a folder in the file's place
// and nesting deep enough to crash a recursive reader cannot be read by anyone.
TEST_F(DefaultsTest, PreferencesThatCannotBeReadAreKeptBeforeTheNextWrite) {
  const std::string planted = R"({"settings.planted": "keep me"})";
  std::string deep = "{\"settings.planted\": \"keep me\", \"deep\": ";
  for (int i = 0; i < 20000; ++i) deep += "[";
  for (int i = 0; i < 20000; ++i) deep += "]";
  deep += "}";
  enum class Form { noPermission, folderInPlace, deepNesting };
  for (const Form form : {Form::noPermission, Form::folderInPlace, Form::deepNesting}) {
    SCOPED_TRACE(static_cast<int>(form));
    std::filesystem::remove_all(Paths::preferencesFolder());
    if (form == Form::folderInPlace) {
      writeFile("Library/Preferences/com.ovtek.Quorvel.json/inside", planted);
    } else {
      writeFile("Library/Preferences/com.ovtek.Quorvel.json", form == Form::deepNesting ? deep : planted);
    }
    if (form == Form::noPermission) {
      ASSERT_EQ(::chmod(domainFile().c_str(), 0000), 0);
    }

    Defaults::reloadForTesting();
    const bool readable = Defaults::standard().string("settings.planted").has_value();
    Defaults::standard().set("settings.fresh", true);
    Defaults::synchronize();

    Defaults::reloadForTesting();
    EXPECT_EQ(Defaults::standard().boolean("settings.fresh"), true);
    if (readable) {
      // Only root gets here, and only for the 0000 file: it was read, so it is written back whole.
      EXPECT_EQ(form, Form::noPermission);
      EXPECT_EQ(::geteuid(), 0u);
      EXPECT_EQ(Defaults::standard().string("settings.planted"), "keep me");
      continue;
    }
    const std::string aside = domainFile() + ".unreadable";
    if (form == Form::folderInPlace) {
      EXPECT_EQ(readFile(aside + "/inside"), planted);
    } else {
      ::chmod(aside.c_str(), 0600);
      EXPECT_EQ(readFile(aside), form == Form::deepNesting ? deep : planted);
    }
  }
}

TEST_F(DefaultsTest, WhatCannotBeSetAsideIsNeverWrittenOver) {
  // The set-aside name is one step past the longest file name the file system takes.
  const std::string domain = std::string(240, 'q');
  const std::string file = Paths::preferencesFolder() + "/" + domain + ".json";
  ASSERT_TRUE(Files::createFolders(Paths::preferencesFolder(), 0755).has_value());
  std::ofstream(file) << "{ not json";
  SystemLog::startCaptureForTesting();
  Defaults::reloadForTesting();
  Defaults::suite(domain).set("settings.fresh", true);
  Defaults::synchronize();
  const auto lines = SystemLog::capturedForTesting();
  SystemLog::stopCaptureForTesting();

  EXPECT_EQ(readFile(file), "{ not json");
  EXPECT_EQ(Defaults::suite(domain).boolean("settings.fresh"), true);  // kept in memory
  bool said = false;
  for (const auto& line : lines) {
    said = said || line.text.find("could not be set aside") != std::string::npos;
    EXPECT_FALSE(line.text.starts_with("preferences " + domain + ":")) << "a write was tried: " << line.text;
  }
  EXPECT_TRUE(said);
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

// Another program rewrites a domain's file; our own changes not yet written must survive
// the re-read, key by key, and theirs must survive our write.
TEST_F(DefaultsTest, SynchronizingADomainReadsAChangedFileUnderOurPendingChanges) {
  Defaults& other = Defaults::suite("com.example.shared");
  const std::string relative = "Library/Preferences/com.example.shared.json";
  const std::string file = home() + "/" + relative;
  writeFile(relative, R"({"theirs": 1, "gone": true, "ours": 0})");
  EXPECT_EQ(other.integer("theirs"), 1);

  // Nothing pending: the file as it is now, keys it dropped included.
  writeFile(relative, R"({"theirs": 2, "ours": 0})");
  EXPECT_EQ(other.integer("theirs"), 1);  // not read again until synchronised
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_EQ(other.integer("theirs"), 2);
  EXPECT_FALSE(other.object("gone").has_value());

  // A change and a removal of ours are pending while the file changes under them.
  other.set("ours", 7);
  other.remove("theirs");
  writeFile(relative, R"({"theirs": 3, "ours": 0, "added": "x"})");
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_EQ(other.integer("ours"), 7);
  EXPECT_FALSE(other.object("theirs").has_value());
  EXPECT_EQ(other.string("added"), "x");
  // Written at once, both sides kept.
  const auto onDisk = Value::fromJson(readFile(file));
  ASSERT_TRUE(onDisk && onDisk->as<ValueDictionary>());
  EXPECT_EQ(*onDisk->as<ValueDictionary>(), (ValueDictionary{{"ours", Value(7)}, {"added", Value("x")}}));

  // Written changes are no longer pending: the next outside change wins.
  writeFile(relative, R"({"ours": 8})");
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_EQ(other.integer("ours"), 8);
  EXPECT_FALSE(other.object("added").has_value());

  // A new file of the same size and time is still a new file.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  writeFile(relative, R"({"ours": 9})");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_EQ(other.integer("ours"), 9);

  // The file removed: the domain is empty; a domain we replaced whole stays as we set it.
  ASSERT_TRUE(Files::remove(file).has_value());
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_FALSE(other.object("ours").has_value());
  other.setPersistentDomain(ValueDictionary{{"mine", Value(true)}}, "com.example.shared");
  writeFile(relative, R"({"theirs": 4})");
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_EQ(other.dictionaryRepresentation(), (ValueDictionary{{"mine", Value(true)}}));
  EXPECT_EQ(Value::fromJson(readFile(file)), Value(ValueDictionary{{"mine", Value(true)}}));
}

TEST_F(DefaultsTest, AChangedFileThatCannotBeReadLeavesTheValuesAndIsSetAsideBeforeOurWrite) {
  Defaults& other = Defaults::suite("com.example.shared");
  const std::string relative = "Library/Preferences/com.example.shared.json";
  writeFile(relative, R"({"kept": 1})");
  EXPECT_EQ(other.integer("kept"), 1);
  writeFile(relative, "{ half written");
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_EQ(other.integer("kept"), 1);
  other.set("fresh", true);
  EXPECT_TRUE(other.synchronizeDomain());
  EXPECT_EQ(readFile(home() + "/" + relative + ".unreadable"), "{ half written");
  Defaults::reloadForTesting();
  EXPECT_EQ(Defaults::suite("com.example.shared").integer("kept"), 1);
  EXPECT_EQ(Defaults::suite("com.example.shared").boolean("fresh"), true);

  // A write that cannot go through answers false and keeps the change pending in memory.
  std::filesystem::remove_all(Paths::preferencesFolder());
  writeFile("Library/Preferences", "not a folder");
  Defaults::suite("com.example.shared").set("late", 5);
  EXPECT_FALSE(Defaults::suite("com.example.shared").synchronizeDomain());
  EXPECT_EQ(Defaults::suite("com.example.shared").integer("late"), 5);
  // Each later synchronisation tries the write again, and once it can, the change lands.
  EXPECT_FALSE(Defaults::suite("com.example.shared").synchronizeDomain());
  ASSERT_TRUE(Files::remove(Paths::preferencesFolder()).has_value());
  EXPECT_TRUE(Defaults::suite("com.example.shared").synchronizeDomain());
  Defaults::reloadForTesting();
  EXPECT_EQ(Defaults::suite("com.example.shared").integer("late"), 5);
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
