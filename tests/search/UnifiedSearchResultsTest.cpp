#include "search/UnifiedSearchResults.h"

#include "search/QuickSearchLaunchScore.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using Row = UnifiedSearchRow;

const SearchSectionSpec kApps{"apps", "Applications", 0, 6, SectionRanking::fuzzyTitle, false};
const SearchSectionSpec kDodiRer{"dodirer", "Menu Bar Items", 5, 12, SectionRanking::fuzzyTitle, true};
const SearchSectionSpec kSettings{"settings", "System Settings", 10, 6, SectionRanking::preRanked, false};
const SearchSectionSpec kFolders{"folders", "App Folders", 20, 5, SectionRanking::fuzzyTitle, false};
const SearchSectionSpec kClipboard{"clipboard", "Clipboard", 40, 5, SectionRanking::preRanked, false};

std::vector<SearchCandidate> titled(std::initializer_list<const char*> titles) {
  std::vector<SearchCandidate> out;
  for (const char* title : titles) out.emplace_back(title);
  return out;
}

// The item rows' "sourceID:index" in order, headers as "#id".
std::vector<std::string> shape(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    if (const auto* header = std::get_if<Row::Header>(&row.row)) {
      out.push_back("#" + header->sectionID);
    } else {
      const auto& item = std::get<Row::Item>(row.row);
      out.push_back(item.sourceID + ":" + std::to_string(item.index));
    }
  }
  return out;
}

using Shape = std::vector<std::string>;

TEST(UnifiedSearchResultsTest, EmptyQueryHidesMenuBarItemsAndOrdersByFrecency) {
  const std::vector<SearchCandidate> apps{SearchCandidate("Zed", std::nullopt, 5), SearchCandidate("Mail"),
                                          SearchCandidate("Books", std::nullopt, 5)};
  const auto items = titled({"Wi-Fi item"});
  const auto clips = titled({"c0", "c1", "c2", "c3", "c4", "c5"});
  const std::vector<SearchSection> sections{{kClipboard, clips}, {kDodiRer, items}, {kApps, apps}};
  for (const char* query : {"", "  \t"}) {
    EXPECT_EQ(shape(unifiedSearchRows(query, sections, true, std::nullopt)),
              (Shape{"#apps", "apps:2", "apps:0", "apps:1", "#clipboard", "clipboard:0", "clipboard:1", "clipboard:2",
                     "clipboard:3", "clipboard:4"}))
        << "'" << query << "'";
  }
}

TEST(UnifiedSearchResultsTest, TopHitComesOutOfItsSectionWhichRefillsToItsCap) {
  const auto apps = titled({"Numbers", "Notes", "Notebook", "Nova", "Nano", "Nuke", "Node"});
  const auto folders = titled({"Notes archive"});
  const std::vector<SearchSection> sections{{kApps, apps}, {kFolders, folders}};
  const auto rows = unifiedSearchRows("notes", sections, true, std::nullopt);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], Row::header("topHit", "Top Hit"));
  EXPECT_EQ(rows[1], Row::item("apps", 1, "Notes", std::nullopt));
  EXPECT_EQ(shape(rows), (Shape{"#topHit", "apps:1", "#folders", "folders:0"}));

  const auto wide = unifiedSearchRows("n", sections, true, std::nullopt);
  // Every title begins with n: the shortest shown title with the lowest index wins, and
  // Notebook, beyond the cap until then, moves up.
  EXPECT_EQ(shape(wide), (Shape{"#topHit", "apps:3", "#apps", "apps:4", "apps:6", "apps:5", "apps:1", "apps:0",
                                "apps:2", "#folders", "folders:0"}));
}

TEST(UnifiedSearchResultsTest, TopHitTieBreaksBySectionOrderThenSourcePosition) {
  const std::vector<SearchCandidate> apps{SearchCandidate("Xcode", std::nullopt, 0), SearchCandidate("xcode", std::nullopt, 9)};
  const auto folders = titled({"XCODE"});
  const std::vector<SearchSection> sections{{kFolders, folders}, {kApps, apps}};
  const auto rows = unifiedSearchRows("xcode", sections, true, std::nullopt);
  // Frecency ranks index 1 first inside the section; the Top Hit still takes index 0.
  EXPECT_EQ(shape(rows), (Shape{"#topHit", "apps:0", "#apps", "apps:1", "#folders", "folders:0"}));
}

TEST(UnifiedSearchResultsTest, OnlyShownEntriesCanBeTheTopHit) {
  const SearchSectionSpec tight{"apps", "Applications", 0, 1, SectionRanking::preRanked, false};
  const auto apps = titled({"Safari Preview", "Safari"});
  const auto folders = titled({"Safari Stuff"});
  const SearchSectionSpec preRankedFolders{"folders", "App Folders", 20, 5, SectionRanking::preRanked, false};
  const std::vector<SearchSection> sections{{tight, apps}, {preRankedFolders, folders}};
  EXPECT_EQ(shape(unifiedSearchRows("safari", sections, true, std::nullopt)),
            (Shape{"#topHit", "folders:0", "#apps", "apps:0"}));
  const SearchSectionSpec closed{"folders", "App Folders", 20, 0, SectionRanking::preRanked, false};
  EXPECT_EQ(shape(unifiedSearchRows("safari", {{tight, apps}, {closed, folders}}, true, std::nullopt)),
            (Shape{"#topHit", "apps:0", "#apps", "apps:1"}));
}

TEST(UnifiedSearchResultsTest, ScopesShowOneSectionWithinItsCap) {
  std::vector<SearchCandidate> items;
  for (int i = 0; i < 15; ++i) items.emplace_back("Item " + std::to_string(i));
  const auto apps = titled({"Item Tool"});
  const std::vector<SearchSection> sections{{kApps, apps}, {kDodiRer, items}};
  const auto rows = unifiedSearchRows("", sections, true, std::string("dodirer"));
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows.front(), Row::header("dodirer", "Menu Bar Items"));
  EXPECT_TRUE(unifiedSearchRows("item", sections, true, std::string("nosuch")).empty());
  EXPECT_EQ(shape(unifiedSearchRows("item tool", sections, true, std::string("apps"))), (Shape{"#apps", "apps:0"}));
}

TEST(UnifiedSearchResultsTest, SectionsWithoutMatchesAndPromotionOffGiveNoHeader) {
  const auto apps = titled({"Safari"});
  const auto settings = titled({"Sound"});
  const std::vector<SearchSection> sections{{kSettings, settings}, {kApps, apps}};
  const auto rows = unifiedSearchRows("zz", sections, false, std::nullopt);
  // The pre-ranked section is the source's answer and is not filtered here.
  EXPECT_EQ(shape(rows), (Shape{"#settings", "settings:0"}));
  EXPECT_EQ(rows[1], Row::item("settings", 0, "Sound", std::nullopt));
  EXPECT_EQ(shape(unifiedSearchRows("safari", sections, false, std::nullopt)),
            (Shape{"#apps", "apps:0", "#settings", "settings:0"}));
}

TEST(UnifiedSearchResultsTest, FrecencyRankingKeysAreScoreFrecencyName) {
  const std::vector<SearchCandidate> list{SearchCandidate("Beta", "b", 1), SearchCandidate("alpha", "a", 1),
                                          SearchCandidate("Alpha", "A", 1), SearchCandidate("Gama", "g", 3),
                                          SearchCandidate("Zeta")};
  std::vector<RankedEntry> entries;
  for (std::size_t i = 0; i < list.size(); ++i) entries.push_back({static_cast<int>(i), &list[i]});
  std::vector<int> order;
  for (const auto& entry : frecencyRanked(entries, QuickSearchQuery::make("a"))) order.push_back(entry.index);
  // alpha and Alpha are equal prefix matches and keep their order; the three substring
  // matches of one length go by frecency.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 4}));
}

TEST(UnifiedSearchResultsTest, ScopeParsing) {
  struct Case {
    const char* text;
    std::optional<std::string> scope;
    std::string query;
  };
  for (const Case& c : std::vector<Case>{{"app chrome", "apps", "chrome"},
                                         {"APP   chrome", "apps", "chrome"},
                                         {"app ", "apps", ""},
                                         {"app", std::nullopt, "app"},
                                         {"apps chrome", std::nullopt, "apps chrome"},
                                         {" app chrome", std::nullopt, " app chrome"},
                                         {"xy z", std::nullopt, "xy z"},
                                         {"app\tchrome", std::nullopt, "app\tchrome"},
                                         {"Cb Hello World", "clipboard", "Hello World"},
                                         {"mb x", "dodirer", "x"},
                                         {"set x", "settings", "x"},
                                         {"fo x", "folders", "x"},
                                         {"sn x", "snippets", "x"}}) {
    EXPECT_EQ(parseQuickSearchScope(c.text), (QuickSearchScope{c.scope, c.query})) << c.text;
  }
}

TEST(UnifiedSearchResultsTest, LaunchScoreWeighsByAge) {
  const platform::Date now = 800'000'000;
  const std::map<std::string, AppLaunchStat> stats{{"safari", {2, now - 86'400}},
                                                   {"mail", {3, now - 100 * 86'400.0}},
                                                   {"notes", {0, now}},
                                                   {"xcode", {1, now - 86'399}},
                                                   {"huge", {std::numeric_limits<std::int64_t>::max(), now}}};
  EXPECT_EQ(quickSearchLaunchScore(stats, "Safari", now), 140);
  EXPECT_EQ(quickSearchLaunchScore(stats, "Mail", now), 30);
  EXPECT_EQ(quickSearchLaunchScore(stats, "Notes", now), 0);
  EXPECT_EQ(quickSearchLaunchScore(stats, "Xcode", now), 100);
  EXPECT_EQ(quickSearchLaunchScore(stats, "Calendar", now), 0);
  EXPECT_GT(quickSearchLaunchScore(stats, "Huge", now), 0);
}

}  // namespace
