/*
 * Loads histories through the history file instead of copying entries one at a time, then checks
 * what the panel lists and which rows have views. Each test builds its entries, has startWith
 * encode them and start a controller that reads them, and opens the panel from the hot key. From
 * there it compares the listed order, the store and the table's row views.
 */
#include "clipboard/ClipboardHistoryFile.h"
#include "clipboard/ClipboardPanelRowCell.h"
#include "tests/clipboard/ClipboardPanelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace clipboardtest {
namespace {

using ::testing::ElementsAre;

class ClipboardLongHistoryTest : public ClipboardPanelFixture {
 protected:
  // The history file holds `entries`, read by a new controller.
  void startWith(const std::vector<ClipboardEntry>& entries) {
    // The old controller must go first: a plain assignment would build the new one, which reads
    // the file, while the old one was still alive.
    controller.reset();
    writeHistory(ClipboardHistoryFile::encode(entries).value());
    controller = std::make_unique<ClipboardController>();
  }
  // Every call draws a fresh id, so a test that needs a repeated id has to overwrite it
  // afterwards.
  static ClipboardEntry text(const std::string& body, platform::Date at, std::int64_t copies = 1) {
    ClipboardEntry entry;
    entry.id = platform::Uuid::random();
    entry.text = body;
    entry.copiedAt = entry.firstCopiedAt = at;
    entry.numberOfCopies = copies;
    return entry;
  }
  std::string rowText(int row) {
    const auto* cell = dynamic_cast<const ClipboardPanelRowCell*>(panel().tableView().viewAtRow(row));
    return cell ? cell->preview : "(no view)";
  }
};

TEST_F(ClipboardLongHistoryTest, TenThousandEntriesOpenWithViewsForTheTenRowsInViewOnly) {
  // Newest first; the oldest is a picture, decoded only once its row comes into view.
  std::vector<ClipboardEntry> entries;
  // Dates fall by one per entry, from 1e6 down to 990002, so row i holds "entry i" and the picture
  // comes after row 9998.
  for (int i = 0; i < 9999; ++i) entries.push_back(text("entry " + std::to_string(i), 1e6 - i));
  ClipboardEntry picture;
  picture.id = platform::Uuid::random();
  picture.kind = ClipboardKind::image;
  picture.imageFileName = "PICTURE.png";
  picture.imagePixelSize = "40\u00D720";
  entries.push_back(picture);
  writeImage("PICTURE.png", png(40, 20));
  startWith(entries);

  openFromHotKey();
  ClipboardTableView& table = panel().tableView();
  EXPECT_EQ(panel().filtered.size(), 10000u);
  EXPECT_EQ(table.numberOfRows(), 10000);
  // The range is half open: 0 and 10 mean rows 0 to 9, which is why row 10 has no view.
  EXPECT_EQ(table.rowsInView(), (std::pair{0, 10}));
  EXPECT_EQ(table.subviews().size(), 10u);
  EXPECT_EQ(rowText(9), "entry 9");
  EXPECT_EQ(rowText(10), "(no view)");
  EXPECT_FALSE(panel().thumbCache.find("PICTURE.png"));

  // The last row scrolls in with its picture and no pick number.
  panel().selectRow(9999);
  EXPECT_EQ(table.rowsInView(), (std::pair{9990, 10000}));
  EXPECT_EQ(rowText(9999), "Image \u00B7 40\u00D720");
  const auto* last = dynamic_cast<const ClipboardPanelRowCell*>(table.viewAtRow(9999));
  ASSERT_TRUE(last && last->image);
  EXPECT_EQ(last->shortcut, std::nullopt);
  EXPECT_EQ(table.subviews().size(), 10u);
}

TEST_F(ClipboardLongHistoryTest, ReopeningFollowsTheSortModeAndTheHistory) {
  // Under frequency the five copies of "often" win, and the two single copies fall back to
  // recency, 300 before 200.
  startWith({text("often", 100, 5), text("newest", 300), text("older", 200)});
  openFromHotKey();
  EXPECT_THAT(listed(), ElementsAre("newest", "older", "often"));
  panel().close(false);
  setSetting("settings.clipboardSortMode", platform::Value(std::string("frequency")));
  openFromHotKey();
  EXPECT_THAT(listed(), ElementsAre("often", "newest", "older"));
  panel().close(false);
  // Recording the same text twice makes one entry with two copies, which places it between five
  // copies and one.
  store().record("fresh", later(), std::nullopt);
  store().record("fresh", later(), std::nullopt);
  openFromHotKey();
  EXPECT_THAT(listed(), ElementsAre("often", "fresh", "newest", "older"));
  EXPECT_EQ(rowText(1), "fresh");
}

// By date the order is again (200), other (150), first (100). Both holders of the shared id
// resolve to the first entry with it, so "first" stands in both places and "again" is not listed.
TEST_F(ClipboardLongHistoryTest, AnIdRepeatedInAHandEditedFileListsItsFirstEntryForBoth) {
  ClipboardEntry first = text("first", 100);
  ClipboardEntry again = text("again", 200);
  again.id = first.id;
  startWith({first, again, text("other", 150)});
  EXPECT_THAT(store().displayEntries(std::nullopt, ClipboardSortMode::recency),
              ElementsAre(first, ::testing::Field(&ClipboardEntry::text, "other"), first));
  openFromHotKey();
  EXPECT_THAT(listed(), ElementsAre("first", "other", "first"));
}

}  // namespace
}  // namespace clipboardtest
