#include "search/QuickSearchController.h"

#include "platform/Appearance.h"
#include "platform/Image.h"
#include "search/QuickSearchAppIcon.h"
#include "search/QuickSearchColoredSymbol.h"
#include "search/QuickSearchPanelController.h"
#include "platform/SearchField.h"
#include "platform/TableView.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool samePicture(const platform::ImageRef& a, const platform::ImageRef& b) {
  if (!a || !b) return a == b;
  return a->width() == b->width() && a->height() == b->height() &&
         std::memcmp(a->data(), b->data(), a->bytesPerRow() * static_cast<std::size_t>(a->height())) == 0;
}

class QuickSearchClipboardRowsTest : public testsupport::WorldTest {};

TEST_F(QuickSearchClipboardRowsTest, EachKindOfEntryGetsItsIconAndPastesWithFocusBack) {
  QuickSearchController search;
  const platform::Color blue =
      platform::Appearance::resolve(platform::NamedColor::systemBlue, platform::Appearance::current());
  const platform::Uuid linkID = platform::Uuid::random();
  std::vector<ClipboardEntrySummary> entries = {
      {linkID, "https://example.com/page", ClipboardKind::text, std::nullopt, std::nullopt, std::nullopt},
      {platform::Uuid::random(), "plain words", ClipboardKind::text, std::nullopt, std::nullopt, std::nullopt},
      {platform::Uuid::random(), "Image", ClipboardKind::image, std::nullopt, "/gone/picture.png", std::nullopt},
      {platform::Uuid::random(), "2 files", ClipboardKind::files, std::nullopt, std::nullopt, std::nullopt},
  };
  search.clipboardEntriesProvider = [&](const std::string&, std::size_t) { return entries; };
  std::vector<platform::Uuid> pasted;
  search.onActivateClipboardEntry = [&](const platform::Uuid& id) { pasted.push_back(id); };

  const auto sources = search.buildSources();
  const SearchSource& clipboard = sources.back();
  ASSERT_EQ(clipboard.spec.id, "clipboard");
  const auto rows = clipboard.items("");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].title, "https://example.com/page");
  EXPECT_EQ(rows[0].subtitle, "Clipboard");
  EXPECT_TRUE(rows[0].restoresFocus);

  EXPECT_TRUE(samePicture(rows[0].iconProvider(), quickSearchColoredSymbol("link", blue, "doc.fill")));
  EXPECT_TRUE(samePicture(rows[1].iconProvider(), quickSearchColoredSymbol("doc.text.fill", blue, "doc.fill")));
  // A picture whose file is gone: the photo symbol in the system teal; no path: the system grey.
  EXPECT_TRUE(samePicture(rows[2].iconProvider(),
                          quickSearchColoredSymbol("photo.fill", platform::Color::rgb(89, 173, 196), "doc.fill")));
  EXPECT_TRUE(samePicture(rows[3].iconProvider(),
                          quickSearchColoredSymbol("doc.fill", platform::Color::rgb(142, 142, 147), "doc.fill")));
  EXPECT_FALSE(samePicture(rows[0].iconProvider(), rows[1].iconProvider()));

  rows[0].activate();
  EXPECT_EQ(pasted, (std::vector<platform::Uuid>{linkID}));
}

TEST_F(QuickSearchClipboardRowsTest, ALongHistoryShowsItsFirstRowsAndTheOneThatMovesUpBehindTheTopHit) {
  driver.addDisplay({0, 0, 1440, 900}, 2);
  QuickSearchController search;
  std::vector<ClipboardEntrySummary> entries;
  for (int i = 0; i < 20; ++i) {
    entries.push_back({platform::Uuid::random(), i == 2 ? "zeta" : "entry " + std::to_string(i), ClipboardKind::text,
                       std::nullopt, std::nullopt, std::nullopt});
  }
  search.clipboardEntriesProvider = [&](const std::string&, std::size_t) { return entries; };
  std::vector<platform::Uuid> pasted;
  search.onActivateClipboardEntry = [&](const platform::Uuid& id) { pasted.push_back(id); };
  QuickSearchPanelController& panel = search.panelController();
  const auto clipboardTitles = [&] {
    std::vector<std::string> titles;
    for (const auto& row : panel.displayRows) {
      const auto* item = std::get_if<UnifiedSearchRow::Item>(&row.row);
      if (item && item->sourceID == "clipboard") titles.push_back(item->title);
    }
    return titles;
  };

  panel.open(nullptr);
  EXPECT_EQ(clipboardTitles(), (std::vector<std::string>{"entry 0", "entry 1", "zeta", "entry 3", "entry 4"}));

  // "zeta" becomes the Top Hit and the sixth entry moves up; it opens as any other row.
  panel.searchField().setStringValue("zeta");
  panel.controlTextDidChange();
  EXPECT_EQ(clipboardTitles(), (std::vector<std::string>{"zeta", "entry 0", "entry 1", "entry 3", "entry 4", "entry 5"}));
  int last = -1;
  for (int i = 0; i < static_cast<int>(panel.displayRows.size()); ++i) {
    if (const QuickSearchItem* item = panel.item(i); item && item->title == "entry 5") last = i;
  }
  ASSERT_GE(last, 0);
  panel.tableView().selectRow(last);
  panel.handleNavKey(36, 0, "\r");
  driver.runUntilIdle();
  EXPECT_EQ(pasted, (std::vector<platform::Uuid>{entries[5].id}));
}

}  // namespace
