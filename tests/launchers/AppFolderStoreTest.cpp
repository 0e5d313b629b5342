/*
 * Exercises the folder store through the JSON file it keeps in the data folder. Some tests write
 * that file by hand and build a store to see what it loads; others call the store's operations and
 * read back what was saved. Loading happens in the constructor, so writeStore must run before the
 * store is built, and a second store built later shows what a fresh start would see. The tests
 * also cover how a rejected file is kept aside and which calls save at all.
 */
#include "launchers/AppFolderStore.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/TestWorld.h"

#include <functional>
#include <sys/stat.h>

namespace {

using platform::Uuid;

// Digits only, so this id reads the same in upper and lower case and can be compared or spliced
// into JSON as it stands.
constexpr const char* kFirst = "11111111-2222-4333-8444-555555555555";
constexpr const char* kSecond = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";

class AppFolderStoreTest : public testsupport::WorldTest {
 protected:
  std::string path() const { return platform::Paths::join(platform::Paths::dataFolder(), "app_folders.json"); }
  // Creates the folder first, because tests call this before any store has saved.
  void writeStore(const std::string& text) {
    ASSERT_TRUE(platform::Files::createFolders(platform::Paths::dataFolder(), 0700).has_value());
    ASSERT_TRUE(platform::Files::writeAtomically(path(), text, 0600).has_value());
  }
  std::string stored() const { return readFile(path()); }
};

TEST_F(AppFolderStoreTest, WritesCompactJsonInKeyOrderAndReadsItBack) {
  AppFolderStore store;
  EXPECT_TRUE(store.folders().empty());
  EXPECT_EQ(store.placement(), FolderPlacement::top);
  const Uuid dev = store.createFolder("Dev");
  store.addMember("com.apple.Terminal", dev);
  store.addMember("/Applications/Old Tool.app", dev);
  const Uuid games = store.createFolder("Games");
  store.setAppearance(games, "gamecontroller.fill", "#FF3B30");
  store.setPlacement(FolderPlacement::alpha);

  // Dev has no glyph or colour, so both keys are left out rather than written as null, and slashes
  // in members are escaped as \/. Each raw piece ends inside an open quote, which the spliced id
  // then fills.
  const std::string expected = R"({"placement":"alpha","folders":[{"id":")" + dev.uuidString() +
                               R"(","name":"Dev","members":["com.apple.Terminal","\/Applications\/Old Tool.app"]},)" +
                               R"({"id":")" + games.uuidString() +
                               R"(","name":"Games","members":[],"glyph":"gamecontroller.fill","colorHex":"#FF3B30"}]})";
  EXPECT_EQ(stored(), expected);
  struct stat file {};
  struct stat folder {};
  ASSERT_EQ(::stat(path().c_str(), &file), 0);
  ASSERT_EQ(::stat(platform::Paths::dataFolder().c_str(), &folder), 0);
  // The mask drops the file type bits that st_mode also carries. This test never calls writeStore,
  // so the file's 0600 comes from the store's own save.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  const AppFolderStore again;
  EXPECT_EQ(again.placement(), FolderPlacement::alpha);
  EXPECT_EQ(again.folders(), store.folders());
  // Ids go out in upper case, however they came in.
  EXPECT_EQ(dev.uuidString().find_first_of("abcdef"), std::string::npos);
}

// What a file on disk loads as: the whole file or nothing.
TEST_F(AppFolderStoreTest, ReadsWholeFilesOrNothing) {
  const std::string id = std::string(kFirst);
  // The last two fields are what the store must hold after loading. Most rejected texts name a
  // placement other than top, so a store that kept the placement while dropping the folders would
  // fail here.
  struct Case {
    const char* name;
    std::string text;
    std::size_t folders;
    FolderPlacement placement;
  };
  const Case cases[] = {
      {"missing id spoils the file", R"({"placement":"bottom","folders":[{"name":"A","members":[]}]})", 0,
       FolderPlacement::top},
      {"null glyph and tint read as none",
       R"({"placement":"bottom","folders":[{"id":")" + id + R"(","name":"A","members":[],"glyph":null,"colorHex":null}]})",
       1, FolderPlacement::bottom},
      {"unknown placement spoils the file", R"({"placement":"left","folders":[]})", 0, FolderPlacement::top},
      {"one bad folder among good ones",
       R"({"placement":"alpha","folders":[{"id":")" + id + R"(","name":"A","members":[]},{"id":")" + id +
           R"(","name":"B","members":[1]}]})",
       0, FolderPlacement::top},
      {"any key order, unknown keys, lower-case ids",
       R"({"version":3,"folders":[{"members":["x"],"name":"A","id":"aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee","extra":true}],"placement":"alpha"})",
       1, FolderPlacement::alpha},
      {"not JSON", "{placement", 0, FolderPlacement::top},
      {"glyph of the wrong type", R"({"placement":"top","folders":[{"id":")" + id + R"(","name":"A","members":[],"glyph":7}]})",
       0, FolderPlacement::top},
  };
  // Each pass ends by deleting the set-aside copy, so no copy carries over to the next case; the
  // result is ignored because accepted texts leave none.
  for (const Case& c : cases) {
    writeStore(c.text);
    const AppFolderStore store;
    EXPECT_EQ(store.folders().size(), c.folders) << c.name;
    EXPECT_EQ(store.placement(), c.placement) << c.name;
    // Only accepted texts have a folder to index. One gives both keys as null and the other omits
    // them, and both must load as no value.
    if (c.folders == 1) {
      EXPECT_EQ(store.folders()[0].glyph, std::nullopt) << c.name;
      EXPECT_EQ(store.folders()[0].colorHex, std::nullopt) << c.name;
    }
    (void)platform::Files::remove(path() + ".unreadable");
  }
}

TEST_F(AppFolderStoreTest, PathMembersSurviveWithOrWithoutEscapedSlashes) {
  // Both spellings are the same JSON string once decoded, so the expected member is identical.
  for (const char* member : {R"(\/Applications\/Foo.app)", "/Applications/Foo.app"}) {
    writeStore(std::string(R"({"placement":"top","folders":[{"id":")") + kFirst + R"(","name":"A","members":[")" + member +
               R"("]}]})");
    AppFolderStore store;
    ASSERT_EQ(store.folders().size(), 1u) << member;
    EXPECT_EQ(store.folders()[0].members, std::vector<std::string>{"/Applications/Foo.app"}) << member;
    // The rename forces a save, so the next store reads text the store wrote itself, not the
    // hand-written input.
    store.renameFolder(*Uuid::fromString(kFirst), "B");
    const AppFolderStore again;
    EXPECT_EQ(again.folders()[0].members, std::vector<std::string>{"/Applications/Foo.app"}) << member;
  }
}

// An unreadable file starts the store empty, as before, but is set aside before the next write
// replaces it, so the user's folders are not lost.
TEST_F(AppFolderStoreTest, AnUnreadableFileIsSetAsideBeforeTheNextWrite) {
  // Well-formed JSON with an unknown placement, so it is the content that gets it rejected, not
  // the syntax.
  const std::string broken = R"({"placement":"sideways","folders":[]})";
  writeStore(broken);
  AppFolderStore store;
  EXPECT_TRUE(store.folders().empty());
  // Loading alone has already moved the file away; no write has happened yet.
  EXPECT_FALSE(platform::Files::exists(path()));
  EXPECT_EQ(readFile(path() + ".unreadable"), broken);
  store.createFolder("New");
  EXPECT_NE(stored().find(R"("name":"New")"), std::string::npos);
  EXPECT_EQ(readFile(path() + ".unreadable"), broken);

  // A second broken file does not replace the first copy.
  writeStore("garbage");
  // Construction is enough to set the file aside, and since the first name is taken the copy gets
  // the suffix .2.
  const AppFolderStore third;
  EXPECT_EQ(readFile(path() + ".unreadable"), broken);
  EXPECT_EQ(readFile(path() + ".unreadable.2"), "garbage");
}

// Which operations write the file (and call onChange) and which change nothing.
TEST_F(AppFolderStoreTest, SavesAfterEveryChangeAndOnlyThen) {
  AppFolderStore store;
  const Uuid a = store.createFolder("A");
  const Uuid b = store.createFolder("A");  // names need not be unique
  store.addMember("com.x", a);
  const Uuid unknown = Uuid::random();
  int changes = 0;
  // Attached after the setup calls, so their saves are not counted.
  store.onChange = [&] { ++changes; };

  // The flag predicts two things at once: whether the file exists after the step and whether
  // onChange ran exactly once or not at all.
  struct Step {
    const char* name;
    std::function<void()> run;
    bool writes;
  };
  // The steps share one store and depend on their order: the failed moves need a first and b last,
  // and the later move swaps them. Members are compared with case, so com.X is a new one. Removing
  // an absent member from a known folder and deleting an unknown folder still save, although the
  // folders stay the same.
  const Step steps[] = {
      {"add a present member", [&] { store.addMember("com.x", a); }, false},
      {"add a member with other case", [&] { store.addMember("com.X", a); }, true},
      {"add to an unknown folder", [&] { store.addMember("com.y", unknown); }, false},
      {"remove an absent member", [&] { store.removeMember("com.absent", a); }, true},
      {"remove from an unknown folder", [&] { store.removeMember("com.x", unknown); }, false},
      {"rename an unknown folder", [&] { store.renameFolder(unknown, "Z"); }, false},
      {"move the first up", [&] { store.moveFolder(a, -1); }, false},
      {"move the last down", [&] { store.moveFolder(b, +1); }, false},
      {"move the first down", [&] { store.moveFolder(a, +1); }, true},
      {"same placement", [&] { store.setPlacement(FolderPlacement::top); }, false},
      {"other placement", [&] { store.setPlacement(FolderPlacement::bottom); }, true},
      {"appearance of an unknown folder", [&] { store.setAppearance(unknown, "star.fill", std::nullopt); }, false},
      {"appearance of all", [&] { store.setAppearanceForAll("star.fill", "#000000"); }, true},
      {"delete an unknown folder", [&] { store.deleteFolder(unknown); }, true},
  };
  for (const Step& step : steps) {
    // With the file gone beforehand, finding it afterwards proves that this step saved. The second
    // half accepts a failed removal when there was no file, as after a step that wrote nothing.
    ASSERT_TRUE(platform::Files::remove(path()).has_value() || !platform::Files::exists(path()));
    changes = 0;
    step.run();
    EXPECT_EQ(platform::Files::exists(path()), step.writes) << step.name;
    EXPECT_EQ(changes, step.writes ? 1 : 0) << step.name;
  }
  // Of the three moves only one took effect, turning a, b into b, a.
  EXPECT_EQ(store.folders()[0].id, b);
  EXPECT_EQ(store.folders()[1].members, (std::vector<std::string>{"com.x", "com.X"}));
  EXPECT_EQ(store.folders()[1].glyph, "star.fill");

  store.deleteFolder(a);
  store.deleteFolder(b);
  // Reset because the two deletions above save; with no folders left, setting the appearance for
  // all must not report a change.
  changes = 0;
  store.setAppearanceForAll("star.fill", std::nullopt);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(store.folder(a), nullptr);
  EXPECT_EQ(store.index(b), std::nullopt);
}

}  // namespace
