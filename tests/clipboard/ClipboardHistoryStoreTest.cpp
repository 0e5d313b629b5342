#include "clipboard/ClipboardHistoryFile.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "platform/SystemLog.h"
#include "tests/clipboard/ClipboardTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <unistd.h>

namespace clipboardtest {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr platform::Date kUnixEpoch = -978307200;

class ClipboardHistoryStoreTest : public ClipboardWorldTest {
 protected:
  std::vector<std::string> imageFiles() {
    auto listed = platform::Files::listFolder(imagesFolder());
    return listed ? *listed : std::vector<std::string>{};
  }
  static std::string ownPictureName() { return platform::Uuid::random().uuidString() + ".png"; }
  static bool said(const std::string& fragment) {
    for (const auto& entry : platform::SystemLog::capturedForTesting()) {
      if (entry.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(ClipboardHistoryStoreTest, RepeatedCopiesCountUpTheFirstEntryInPlace) {
  ClipboardHistoryStore store(1000);
  int changes = 0;
  store.onChange = [&] { ++changes; };
  const std::string decomposed = "cafe\u0301";
  store.record("caf\u00E9", 100, "com.example.first");
  store.record("other", 110, std::nullopt);
  store.record(decomposed, 120, "com.example.second");  // canonically the same text
  store.record("CAF\u00C9", 130, std::nullopt);           // case matters
  store.record(" caf\u00E9", 140, std::nullopt);          // white space matters

  ASSERT_EQ(store.entries().size(), 4u);
  const ClipboardEntry& cafe = store.entries()[3];
  EXPECT_EQ(cafe.text, "caf\u00E9");
  EXPECT_EQ(cafe.numberOfCopies, 2);
  EXPECT_EQ(cafe.copiedAt, 120);
  EXPECT_EQ(cafe.firstCopiedAt, 100);
  EXPECT_EQ(cafe.sourceBundleID, "com.example.first");
  EXPECT_EQ(store.entries()[0].text, " caf\u00E9");
  EXPECT_EQ(changes, 5);

  // Files as sets, first order kept; pictures by their bytes.
  store.recordFiles({"/a", "/b"}, 200, std::nullopt);
  store.recordFiles({"/b", "/a", "/a"}, 210, std::nullopt);
  store.recordFiles({"/a"}, 220, std::nullopt);
  store.recordFiles({"/caf\u00E9"}, 221, std::nullopt);
  store.recordFiles({"/cafe\u0301"}, 222, std::nullopt);  // the same path, decomposed
  store.recordImage(png(2, 2, 1), "2×2", 300, std::nullopt);
  store.recordImage(png(2, 2, 1), "9×9", 310, std::nullopt);
  store.recordImage(png(2, 2, 2), "2×2", 320, std::nullopt);

  const auto& entries = store.entries();
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries[4].kind, ClipboardKind::files);
  EXPECT_THAT(entries[4].paths, ElementsAre("/a", "/b"));
  EXPECT_EQ(entries[4].numberOfCopies, 2);
  EXPECT_EQ(entries[3].paths, std::vector<std::string>{"/a"});
  EXPECT_EQ(entries[2].numberOfCopies, 2);
  EXPECT_EQ(entries[1].numberOfCopies, 2);
  EXPECT_EQ(entries[1].imagePixelSize, "2×2");
  EXPECT_EQ(entries[0].numberOfCopies, 1);
  ASSERT_TRUE(entries[1].imageHash);
  EXPECT_EQ(entries[1].imageHash->size(), 64u);
  EXPECT_TRUE(std::ranges::all_of(*entries[1].imageHash, [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
  EXPECT_EQ(imageFiles().size(), 2u);
  // The picture keeps the exact bytes under a fresh upper-case name, privately.
  const std::string name = *entries[0].imageFileName;
  EXPECT_NE(name, entries[0].id.uuidString() + ".png");
  EXPECT_EQ(name.size(), 40u);
  EXPECT_TRUE(platform::Uuid::fromString(name.substr(0, 36)));
  EXPECT_EQ(name.substr(0, 36), platform::Uuid::fromString(name.substr(0, 36))->uuidString());
  EXPECT_EQ(readFile(imagePath(name)), png(2, 2, 2));
  EXPECT_EQ(modeOf(imagePath(name)), 0600u);
  EXPECT_EQ(modeOf(imagesFolder()), 0700u);
  EXPECT_EQ(modeOf(historyPath()), 0600u);
}

TEST_F(ClipboardHistoryStoreTest, ASnippetOrPinnedTextCountsUpToo) {
  ClipboardHistoryStore store(1000);
  const auto snippet = store.addSnippet("sig", 10);
  ASSERT_TRUE(snippet);
  store.record("sig", 20, std::nullopt);
  ASSERT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.entries()[0].numberOfCopies, 2);
  EXPECT_TRUE(store.entries()[0].isSnippet);
}

TEST_F(ClipboardHistoryStoreTest, TheHistoryRoundTripsThroughItsFile) {
  ClipboardHistoryStore store(1000);
  store.record("  padded\n", 12.5, "com.example.app");
  store.recordFiles({"/x/one", "/y/two"}, 13, std::nullopt);
  store.recordImage(png(3, 1), "3×1", 14, std::nullopt);
  store.togglePin(store.entries()[0].id);
  (void)store.setKeyword("kw", store.entries()[2].id);

  const std::string json = readFile(historyPath());
  EXPECT_EQ(json.find('\n'), std::string::npos);  // compact
  EXPECT_EQ(json.find("\"keyword\":null"), std::string::npos);
  EXPECT_NE(json.find(store.entries()[0].id.uuidString()), std::string::npos);

  ClipboardHistoryStore reloaded(1000);
  EXPECT_EQ(reloaded.entries(), store.entries());

  // Bytes that are not UTF-8 do not cost the history its save.
  store.record("broken \xFF byte", 15, std::nullopt);
  EXPECT_EQ(ClipboardHistoryStore(1000).entries().front().text, "broken \uFFFD byte");
}

TEST_F(ClipboardHistoryStoreTest, SparseFilesTakeTheDefaultsAndBrokenOnesLoadEmpty) {
  struct Case {
    const char* name;
    std::string json;
    bool loads;
  };
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const Case cases[] = {
      {"only text", R"({"entries":[{"text":"hi"}]})", true},
      {"nulls are absent", R"({"entries":[{"text":"hi","kind":null,"copiedAt":null,"keyword":null}]})", true},
      {"lower-case id", R"({"entries":[{"id":")" + id + R"(","kind":"text"}]})", true},
      {"unknown member", R"({"entries":[{"text":"hi","colour":3}], "version":2})", true},
      {"unknown kind", R"({"entries":[{"kind":"video"}]})", false},
      {"wrong type", R"({"entries":[{"pinned":"yes"}]})", false},
      {"fractional count", R"({"entries":[{"numberOfCopies":1.5}]})", false},
      {"bad id", R"({"entries":[{"id":"nope"}]})", false},
      {"path not text", R"({"entries":[{"paths":["/a",3]}]})", false},
      {"no entries", R"({"items":[]})", false},
      {"not json", "{", false},
      {"nested unknown members", R"({"a":{"entries":1},"entries":[{"x":{"y":[1,{"z":[]}]},"text":"hi"}],"b":[[]]})", true},
      {"a repeated member counts once, the last", R"({"entries":[{"pinned":"yes","pinned":true}]})", true},
      {"a repeated entries list, the last", R"({"entries":[1],"entries":[{"text":"hi"}]})", true},
      {"entries null", R"({"entries":null})", false},
      {"entries not a list", R"({"entries":{"text":"hi"}})", false},
      {"an entry not an object", R"({"entries":[{"text":"hi"},[]]})", false},
      {"paths holding a list", R"({"entries":[{"paths":[["/a"]]}]})", false},
      {"paths not a list", R"({"entries":[{"paths":"/a"}]})", false},
      {"a list, not an object", R"([{"text":"hi"}])", false},
      {"text after the object", R"({"entries":[]} x)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = ClipboardHistoryFile::decode(c.json);
    ASSERT_EQ(decoded.has_value(), c.loads);
    if (!c.loads) continue;
    ASSERT_EQ(decoded->size(), 1u);
  }

  const auto sparse = ClipboardHistoryFile::decode(R"({"entries":[{"text":"hi"},{"copiedAt":50}]})").value();
  EXPECT_EQ(sparse[0].kind, ClipboardKind::text);
  EXPECT_EQ(sparse[0].text, "hi");
  EXPECT_EQ(sparse[0].copiedAt, kUnixEpoch);
  EXPECT_EQ(sparse[0].firstCopiedAt, kUnixEpoch);
  EXPECT_EQ(sparse[1].firstCopiedAt, 50);
  EXPECT_FALSE(sparse[0].pinned || sparse[0].isSnippet);
  EXPECT_EQ(sparse[0].numberOfCopies, 1);
  EXPECT_NE(sparse[0].id, sparse[1].id);
  EXPECT_EQ(ClipboardHistoryFile::decode(R"({"entries":[{"id":")" + id + R"("}]})")->front().id.uuidString(),
            "0F8FAD5B-D9CB-469F-A165-70867728950E");
}

TEST_F(ClipboardHistoryStoreTest, AnUnreadableHistoryIsSetAsideBeforeTheFirstSave) {
  writeHistory(R"({"entries":[{"kind":"video"}]})");
  writeFile("Library/Application Support/Tarnfold/clipboard_history.json.unreadable", "older");
  {
    ClipboardHistoryStore store(1000);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(readFile(historyPath()), R"({"entries":[{"kind":"video"}]})");  // loading writes nothing
    store.record("fresh", 1, std::nullopt);
  }
  EXPECT_EQ(readFile(historyPath() + ".unreadable"), "older");
  EXPECT_EQ(readFile(historyPath() + ".unreadable.2"), R"({"entries":[{"kind":"video"}]})");
  EXPECT_EQ(ClipboardHistoryStore(1000).entries().size(), 1u);

}

TEST_F(ClipboardHistoryStoreTest, SnippetsAndKeywords) {
  ClipboardHistoryStore store(1000);
  EXPECT_FALSE(store.addSnippet(" \n\t", 1));
  EXPECT_FALSE(platform::Files::exists(historyPath()));  // nothing saved

  store.record("hello", 5, std::nullopt);
  store.record("hello", 6, std::nullopt);
  const platform::Uuid hello = store.entries()[0].id;
  EXPECT_EQ(store.addSnippet("hello", 9), hello);
  EXPECT_TRUE(store.entries()[0].isSnippet);
  EXPECT_EQ(store.entries()[0].copiedAt, 9);
  EXPECT_EQ(store.entries()[0].numberOfCopies, 2);
  const platform::Uuid other = store.addSnippet(" other ", 10).value();
  EXPECT_EQ(store.entries()[0].text, " other ");

  struct Case {
    std::optional<std::string> keyword;
    platform::Uuid id;
    bool result;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"  ;sig \n", hello, true, ";sig"},
      {"two words", hello, false, std::nullopt},
      {"Sig", hello, true, "Sig"},
      {std::nullopt, hello, true, std::nullopt},
      {"   ", hello, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword.value_or("(none)"));
    EXPECT_EQ(store.setKeyword(c.keyword, c.id), c.result);
    EXPECT_EQ(store.entries()[1].keyword, c.stored);
  }
  // A keyword moves to the entry that takes it, in any canonically equivalent form.
  ASSERT_TRUE(store.setKeyword("k\u00E9", hello));
  ASSERT_TRUE(store.setKeyword("ke\u0301", other));
  EXPECT_EQ(store.entries()[0].keyword, "ke\u0301");
  EXPECT_EQ(store.entries()[1].keyword, std::nullopt);
  ASSERT_TRUE(store.setKeyword("k", other));

  // Unknown ids change and save nothing.
  const std::string saved = readFile(historyPath());
  int changes = 0;
  store.onChange = [&] { ++changes; };
  EXPECT_FALSE(store.setKeyword("x", platform::Uuid::random()));
  store.togglePin(platform::Uuid::random());
  store.toggleSnippet(platform::Uuid::random());
  store.deleteEntry(platform::Uuid::random());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(readFile(historyPath()), saved);

  // The keyword stays when the snippet flag goes; snippet summaries list text snippets in storage order.
  store.toggleSnippet(other);
  EXPECT_EQ(store.entries()[0].keyword, "k");
  ASSERT_EQ(store.snippetSummaries().size(), 1u);
  EXPECT_EQ(store.snippetSummaries()[0].id, hello);
}

TEST_F(ClipboardHistoryStoreTest, DeletingAndClearingTakeTheirPicturesAlong) {
  ClipboardHistoryStore store(1000);
  store.recordImage(png(1, 1, 1), "1×1", 1, std::nullopt);
  store.recordImage(png(1, 1, 2), "1×1", 2, std::nullopt);
  store.recordImage(png(1, 1, 3), "1×1", 3, std::nullopt);
  store.recordImage(png(1, 1, 4), "1×1", 4, std::nullopt);
  store.record("plain", 5, std::nullopt);
  const auto entries = store.entries();  // plain, 4, 3, 2, 1
  store.togglePin(entries[1].id);
  store.toggleSnippet(entries[2].id);
  store.deleteEntry(entries[3].id);
  EXPECT_FALSE(platform::Files::exists(imagePath(*entries[3].imageFileName)));
  EXPECT_EQ(imageFiles().size(), 3u);

  store.clearUnpinned();
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.entries()[0].id, entries[1].id);
  EXPECT_EQ(store.entries()[1].id, entries[2].id);
  EXPECT_THAT(imageFiles(), UnorderedElementsAre(*entries[1].imageFileName, *entries[2].imageFileName));
}

// Only names the store gives its pictures (a fresh id in upper case, then ".png") are its own
// to prune; anything else in the folder was put there by someone else.
TEST_F(ClipboardHistoryStoreTest, OrphanPicturesGoAtLoadOnlyByTheNamesTheStoreGives) {
  const std::string kept = ownPictureName();
  const std::string namedByText = ownPictureName();
  const std::string orphan = ownPictureName();
  const std::string id = platform::Uuid::random().uuidString();
  std::string lower = id;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  writeHistory(R"({"entries":[{"kind":"image","imageFileName":")" + kept + R"("},)" +
               R"({"kind":"text","imageFileName":")" + namedByText + R"("}]})");
  const std::vector<std::string> foreign = {"ORPHAN.png", "notes.txt", id + ".PNG", id, lower + ".png",
                                            id + ".png.tmp-abcdef", "x" + id + ".png", ".png"};
  for (const std::string& name : foreign) writeImage(name);
  for (const std::string& name : {kept, namedByText, orphan}) writeImage(name);
  ClipboardHistoryStore store(1000);
  std::vector<std::string> expected = foreign;
  expected.push_back(kept);
  expected.push_back(namedByText);
  EXPECT_THAT(imageFiles(), ::testing::UnorderedElementsAreArray(expected));

  // An unreadable history prunes nothing.
  writeImage(orphan);
  writeHistory("{");
  ClipboardHistoryStore broken(1000);
  EXPECT_TRUE(platform::Files::exists(imagePath(orphan)));
}

// The picture folder linked to the user's own pictures: nothing there is pruned, removed or
// written, whatever its names; inside a real picture folder, an entry that is a link is never
// followed.
TEST_F(ClipboardHistoryStoreTest, APictureFolderThatIsALinkIsNeverPrunedOrWrittenThrough) {
  // Names the store could have given: one no entry names (an orphan at load), one an entry names.
  const std::string orphanName = ownPictureName();
  const std::string namedName = ownPictureName();
  const std::string holiday = writeFile("Pictures/holiday.png", "precious");
  const std::string orphanLike = writeFile("Pictures/" + orphanName, "precious too");
  const std::string namedLike = writeFile("Pictures/" + namedName, "precious three");
  const std::string pictures = platform::Files::parentFolder(holiday);
  writeHistory(R"({"entries":[{"kind":"image","imageFileName":")" + namedName + R"("}]})");
  ASSERT_EQ(::symlink(pictures.c_str(), imagesFolder().c_str()), 0);
  {
    ClipboardHistoryStore store(1000);
    store.recordImage(png(1, 1), "1×1", 1, std::nullopt);
    ASSERT_EQ(store.entries().size(), 1u);  // the picture was not recorded
    store.clearUnpinned();
    EXPECT_TRUE(store.entries().empty());
  }
  EXPECT_EQ(readFile(holiday), "precious");
  EXPECT_EQ(readFile(orphanLike), "precious too");
  EXPECT_EQ(readFile(namedLike), "precious three");
  EXPECT_THAT(*platform::Files::listFolder(pictures), UnorderedElementsAre("holiday.png", orphanName, namedName));
  EXPECT_TRUE(said("clipboard pictures folder " + imagesFolder() + " is a symbolic link"));

  // A real picture folder whose entries are links to the pictures.
  ASSERT_EQ(::unlink(imagesFolder().c_str()), 0);
  ASSERT_TRUE(platform::Files::createFolders(imagesFolder(), 0700));
  ASSERT_EQ(::symlink(orphanLike.c_str(), imagePath(orphanName).c_str()), 0);
  ASSERT_EQ(::symlink(namedLike.c_str(), imagePath(namedName).c_str()), 0);
  {
    ClipboardHistoryStore store(1000);
    store.clearUnpinned();
  }
  EXPECT_EQ(readFile(orphanLike), "precious too");
  EXPECT_EQ(readFile(namedLike), "precious three");
}

// A data folder that is a link (here to another user's folder), another user's, or open to
// others' writes: nothing is read from it or written to it, the history keeps working in memory,
// and the system log says why once.
TEST_F(ClipboardHistoryStoreTest, ARefusedDataFolderKeepsTheHistoryInMemory) {
  const bool root = ::geteuid() == 0;
  const auto giveAway = [&](const std::string& path) {
    if (root) { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); }
  };
  struct Row {
    std::string name;
    std::string why;
    bool needsRoot;
  };
  const Row rows[] = {{"linked", "a symbolic link", false},
                      {"open", "writable by others", false},
                      {"others", "another user's", true}};
  const std::string planted = R"({"entries":[{"text":"planted"}]})";
  for (const Row& row : rows) {
    if (row.needsRoot && !root) continue;
    platform::Paths::setHomeForTesting(platform::Paths::join(home(), row.name));
    const std::string data = ClipboardHistoryStore::baseDir();
    ASSERT_TRUE(platform::Files::createFolders(platform::Files::parentFolder(data), 0755));
    std::string holder = data;  // where the history file would be read and written
    if (row.name == "linked") {
      holder = platform::Paths::join(home(), "shared-by-another");
      ASSERT_EQ(::mkdir(holder.c_str(), 0755), 0);
      giveAway(holder);
      ASSERT_EQ(::symlink(holder.c_str(), data.c_str()), 0);
    } else {
      ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
      ASSERT_EQ(::chmod(data.c_str(), row.name == "open" ? 0777 : 0700), 0);
      if (row.name == "others") giveAway(data);
    }
    const std::string plantedPath = platform::Paths::join(holder, "clipboard_history.json");
    ASSERT_TRUE(platform::Files::writeAtomically(plantedPath, planted, 0644));

    ClipboardHistoryStore store(1000);
    EXPECT_TRUE(store.entries().empty()) << row.name;
    store.record("copied", 1, std::nullopt);
    store.recordImage(png(1, 1), "1×1", 2, std::nullopt);
    ASSERT_EQ(store.displayEntries(std::nullopt, std::nullopt).size(), 1u) << row.name;
    EXPECT_EQ(store.entries()[0].text, "copied");
    EXPECT_EQ(readFile(plantedPath), planted) << row.name;
    EXPECT_THAT(*platform::Files::listFolder(holder), ElementsAre("clipboard_history.json")) << row.name;
    EXPECT_TRUE(said("data folder " + data + " is " + row.why + "; ")) << row.name;
  }

  // Once the folder is put right, the file that was never read is set aside, not replaced.
  platform::Paths::setHomeForTesting(platform::Paths::join(home(), "open"));
  const std::string data = ClipboardHistoryStore::baseDir();
  ClipboardHistoryStore store(1000);
  store.record("kept in memory", 1, std::nullopt);
  ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
  store.record("after", 2, std::nullopt);
  EXPECT_EQ(readFile(platform::Paths::join(data, "clipboard_history.json.unreadable")), planted);
  ClipboardHistoryStore reread(1000);
  ASSERT_EQ(reread.entries().size(), 2u);
  EXPECT_EQ(reread.entries()[0].text, "after");
}

TEST_F(ClipboardHistoryStoreTest, PictureNamesFromTheFileNeverReachOutsideThePictureFolder) {
  const std::string outside = writeFile("precious.png", "keep me");
  writeFile("Library/Application Support/Tarnfold/also.png", "keep me too");
  writeHistory(R"({"entries":[)"
               R"({"kind":"image","imageFileName":"../../../../precious.png"},)"
               R"({"kind":"image","imageFileName":"../also.png"},)"
               R"({"kind":"image","imageFileName":".."},)"
               R"({"kind":"image","imageFileName":"."},)"
               R"({"kind":"image","imageFileName":""}]})");
  ClipboardHistoryStore store(1000);
  ASSERT_EQ(store.entries().size(), 5u);
  for (const ClipboardEntry& entry : store.entries()) EXPECT_EQ(store.imageURL(entry), std::nullopt);
  store.deleteEntry(store.entries()[0].id);
  store.clearUnpinned();
  EXPECT_EQ(readFile(outside), "keep me");
  EXPECT_EQ(readFile(platform::Paths::join(ClipboardHistoryStore::baseDir(), "also.png")), "keep me too");
  EXPECT_TRUE(platform::Files::isFolder(imagesFolder()) || !platform::Files::exists(imagesFolder()));
}

TEST_F(ClipboardHistoryStoreTest, AFailedPictureWriteRecordsNothing) {
  ASSERT_TRUE(platform::Files::createFolders(ClipboardHistoryStore::baseDir(), 0700));
  writeFile("Library/Application Support/Tarnfold/clipboard_images", "a file where the folder belongs");
  ClipboardHistoryStore store(1000);
  int changes = 0;
  store.onChange = [&] { ++changes; };
  store.recordImage(png(1, 1), "1×1", 1, std::nullopt);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(platform::Files::exists(historyPath()));
}

TEST_F(ClipboardHistoryStoreTest, CopyCountsSaturate) {
  writeHistory(R"({"entries":[{"text":"max","numberOfCopies":9223372036854775807}]})");
  ClipboardHistoryStore store(1000);
  store.record("max", 1, std::nullopt);
  EXPECT_EQ(store.entries()[0].numberOfCopies, std::numeric_limits<std::int64_t>::max());
}

TEST_F(ClipboardHistoryStoreTest, FilesLabel) {
  struct Case {
    std::vector<std::string> paths;
    const char* label;
  };
  const Case cases[] = {
      {{"/Users/me/report.pdf"}, "report.pdf"},
      {{"/Users/me/Folder/"}, "Folder"},
      {{"/a", "/b", "/c"}, "3 files"},
      {{}, "0 files"},
  };
  for (const Case& c : cases) {
    ClipboardEntry entry;
    entry.kind = ClipboardKind::files;
    entry.paths = c.paths;
    EXPECT_EQ(entry.filesLabel(), c.label);
  }
}

}  // namespace
}  // namespace clipboardtest
