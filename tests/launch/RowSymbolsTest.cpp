// Every symbol a drop-down row, a piled own icon or an icon choice names is one the symbol
// catalogue draws: a name it lacks leaves the row without its icon, or the choice blank.

#include "tests/launch/AppDelegateFixture.h"

#include "app/AppSettings.h"
#include "app/RowProviders.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "platform/SymbolCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace RowProviders;

void expectDrawn(const std::vector<RowsPanelRow>& rows, const std::string& where) {
  for (const RowsPanelRow& row : rows) {
    if (!row.iconKey) continue;
    EXPECT_TRUE(platform::SymbolCatalogue::has(*row.iconKey)) << where << ": " << row.id << " names " << *row.iconKey;
  }
}

TEST(RowSymbolsTest, EveryDropDownRowNamesADrawnSymbol) {
  const GmailCommandAccount work{"work", "Work", {"Receipts"}, 3};
  const GmailCommandAccount home{"home", "Home", {}, 0};
  const std::vector<GmailCommandAccount> two{work, home};
  expectDrawn(hubPanelRows({}, true), "hub");
  expectDrawn(chevronPanelRows(false, {}, false, false), "chevron without Accessibility");
  for (const bool mac27 : {false, true}) {
    expectDrawn(chevronPanelRows(true, {{"k", "Item", true}}, mac27, mac27), "chevron");
  }
  expectDrawn(chevronAddToListChildRows({}), "add to list");
  expectDrawn(gmailCommandRows(GmailCommandState::signedOut, "Session expired", "", {}, {}, false, std::nullopt, 0, 0, {}),
              "mail signed out");
  for (const bool notifications : {false, true}) {
    expectDrawn(gmailCommandRows(GmailCommandState::signedIn, "status", "2 accounts", two, two, notifications,
                                 "1 waiting", 1, 1, two),
                "mail signed in");
  }
  expectDrawn(gmailOpenInboxChildRows(two), "open inbox");
  expectDrawn(gmailSignOutChildRows(two), "sign out");
  expectDrawn(gmailMarkAllReadChildRows(two), "mark all read");
  expectDrawn(gmailLabelsChildRows(two), "labels");
  expectDrawn(gmailLabelRows(work), "label");
  expectDrawn(clipboardCommandRows(), "clipboard");
  expectDrawn(notesCommandRows(), "notes");
  expectDrawn(usageCommandRows(), "usage");
  expectDrawn(appsCommandRows(), "apps");
  expectDrawn(foldersCommandRows(), "folders");
}

TEST(RowSymbolsTest, EveryPiledOwnIconNamesADrawnSymbol) {
  for (const char* label : {"Folders", "Apps", "Mail", "Clipboard", "Notes", "Usage", "the \u2039 control", "the hub",
                            "Weather"}) {
    const std::string symbol = ApplePileBar::ownIconLook(label).symbol;
    EXPECT_TRUE(platform::SymbolCatalogue::has(symbol)) << label << " names " << symbol;
  }
}

// The icons the settings offer for a feature's status item; "mail.default" is the mail
// feature's own drawing, not a symbol.
TEST(RowSymbolsTest, EveryOfferedStatusItemIconIsADrawnSymbol) {
  for (const char* feature : {"apps", "folders", "gmail", "notes"}) {
    for (const std::string& symbol : AppSettings::featureIconOptions().at(feature)) {
      if (symbol == "mail.default") continue;
      EXPECT_TRUE(platform::SymbolCatalogue::has(symbol)) << feature << " offers " << symbol;
    }
  }
}

}  // namespace

namespace testsupport {
namespace {

TEST_F(AppDelegateTest, EveryHubRowNamesADrawnSymbol) {
  for (const char* key : {"settings.appsInHub", "settings.foldersInHub", "settings.clipboardInHub", "settings.notesInHub",
                          "settings.gmailInHub", "settings.usageInHub"}) {
    set(key, true);
  }
  AppDelegate& app = launch();
  driver.advance(0.2);  // the hub forms in the placement's second phase
  const auto rows = app.hubRows();
  EXPECT_GT(rows.size(), 6u);
  expectDrawn(rows, "hub");
}

}  // namespace
}  // namespace testsupport
