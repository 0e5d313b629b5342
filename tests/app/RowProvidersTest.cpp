/*
 * Checks the rows offered by the hub, the chevron menu, mail and the other drop-downs. Each
 * provider is called with plain values, describe() flattens the returned rows into short text
 * lines, and those lines are compared with tables, so order, ids, titles, icons and flags are
 * tested together. The shared rows shrink to a single word in that text, which is why their own
 * fields are pinned separately in SharedRows.
 */
#include "app/RowProviders.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace RowProviders;

// A row as the tables write it: id, title, icon, flags and kind in one short line.
std::string describe(const RowsPanelRow& row) {
  // The shared rows are matched as whole values before anything else. One that does not equal its
  // shared counterpart falls through to the long form and no longer matches the single word in the
  // tables.
  if (row == RowsPanelRow::separator()) return "---";
  if (row == RowsPanelRow::quit()) return "quit";
  if (row == RowsPanelRow::settings()) return "settings";
  if (row == RowsPanelRow::checkForUpdates()) return "updates";
  // A row without an icon shows "-", as in "hub.notes | Notes | - | action", so a lost icon and an
  // unexpected one both change the line.
  std::string text = row.id + " | " + row.title + " | " + row.iconKey.value_or("-");
  if (row.isDisabled) text += " | disabled";
  if (row.isChecked) text += " | checked";
  // None of the tables expects a header, a shortcut or a separator other than the shared one. The
  // marker makes such a row fail visibly instead of passing with its flag unseen.
  if (row.isHeader || row.isSeparator || row.shortcut) text += " | unexpected flag";
  if (row.subtitle) text += " | sub: " + *row.subtitle;
  switch (row.kind.kind) {
    case RowsPanelRowKind::Case::action:
      return text + " | action";
    case RowsPanelRowKind::Case::submenu:
      return text + " | submenu";
    case RowsPanelRowKind::Case::none:
      return text + " | none";
    // Kinds that no table expects end up here, so a row that gains one stops matching.
    default:
      return text + " | other kind";
  }
}

// Keeps the order of the rows, which makes a swapped pair fail as surely as a missing row. An
// empty list gives an empty vector.
std::vector<std::string> describe(const std::vector<RowsPanelRow>& rows) {
  std::vector<std::string> lines;
  for (const auto& row : rows) lines.push_back(describe(row));
  return lines;
}

// Compares single fields, because describe() hides them behind one word for each of these four
// rows. A changed title or icon would otherwise slip through the tables.
TEST(RowProvidersTest, SharedRows) {
  const RowsPanelRow separator = RowsPanelRow::separator();
  EXPECT_EQ(separator.id, "rows.separator");
  EXPECT_TRUE(separator.isSeparator);
  EXPECT_EQ(separator.title, "");
  EXPECT_EQ(separator.kind, RowsPanelRowKind::none());

  const RowsPanelRow settings = RowsPanelRow::settings();
  EXPECT_EQ(settings.id, "rows.settings");
  EXPECT_EQ(settings.title, "Settings\u2026");
  EXPECT_EQ(settings.iconKey, "gearshape");
  EXPECT_EQ(settings.kind, RowsPanelRowKind::settingsLink(RowsPanelSettingsTab::dodiRer));

  const RowsPanelRow updates = RowsPanelRow::checkForUpdates();
  EXPECT_EQ(updates.id, "rows.updates");
  EXPECT_EQ(updates.title, "Check For Updates\u2026");
  EXPECT_EQ(updates.iconKey, "arrow.triangle.2.circlepath");
  EXPECT_EQ(updates.kind, RowsPanelRowKind::checkForUpdates());

  const RowsPanelRow quit = RowsPanelRow::quit();
  EXPECT_EQ(quit.id, "rows.quit");
  EXPECT_EQ(quit.title, "Quit Quorvel");
  EXPECT_EQ(quit.iconKey, "power");
  EXPECT_EQ(quit.kind, RowsPanelRowKind::quit());
}

// Features come first, and the separator after them appears only when there is at least one. The
// updates row sits between settings and quit, and only when its flag is set.
TEST(RowProvidersTest, HubRows) {
  struct Case {
    std::vector<HubFeatureRow> features;
    bool updates;
    std::vector<std::string> expected;
  };
  // The second feature has no icon, which has to come through as a row without one.
  const std::vector<HubFeatureRow> two = {{"hub.apps", "Apps", "square.grid.2x2"}, {"hub.notes", "Notes", std::nullopt}};
  const Case cases[] = {
      {{}, false, {"settings", "quit"}},
      {{}, true, {"settings", "updates", "quit"}},
      {two,
       true,
       {"hub.apps | Apps | square.grid.2x2 | action", "hub.notes | Notes | - | action", "---", "settings", "updates",
        "quit"}},
      {two, false, {"hub.apps | Apps | square.grid.2x2 | action", "hub.notes | Notes | - | action", "---", "settings", "quit"}},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(hubPanelRows(c.features, c.updates)), c.expected);
}

// Covers the permission gate, the two wordings of the hide command, and the list of chosen items
// with its placeholder when that list is empty.
TEST(RowProvidersTest, ChevronRows) {
  const std::vector<ChevronMenuItem> curated = {{"com.a.Wifi", "Wi-Fi", true}, {"com.b.Clock", "Clock", false}};
  // This tail closes the menu in each case that has the permission. It begins with its own
  // separator, so the heads below end without one.
  const std::vector<std::string> listCommands = {"---", "chevron.addtolist.menu | Add To List | plus.circle | submenu",
                                                 "chevron.showall | Show All Icons | eye | action",
                                                 "chevron.settings | Settings… | gearshape | action", "---", "quit"};
  // Takes the head by value, so it can append the common tail and hand the result back without
  // touching the caller's list.
  auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), listCommands.begin(), listCommands.end());
    return head;
  };
  struct Case {
    const char* name;
    bool ax;
    std::vector<ChevronMenuItem> curated;
    bool mac27;
    bool tight;
    std::vector<std::string> expected;
  };
  // Missing permission replaces the whole menu. The case using this passes chosen items and sets
  // both flags, and none of them leaves a trace in the rows.
  const std::vector<std::string> noPermission = {
      "rows.placeholder | Accessibility Permission Needed | - | disabled | none",
      "chevron.openax | Open Accessibility Settings… | accessibility | action", "---", "quit"};
  // With mac27 off, the hide row names the │ divider, a disabled hint follows it, and the tight
  // flag has no effect. With it on, the hint is gone, and tight shortens the title and adds a
  // subtitle.
  const Case cases[] = {
      {"no permission", false, curated, true, true, noPermission},
      {"before 27, empty", true, {}, false, false,
       with({"chevron.hideleft | Hide Left Of │ | arrow.left.to.line | action",
             "rows.placeholder | ⌘-drag left of │ | - | disabled | none", "---",
             "rows.placeholder | Nothing Hidden Yet | - | disabled | none"})},
      {"before 27, tight spacing changes nothing", true, curated, false, true,
       with({"chevron.hideleft | Hide Left Of │ | arrow.left.to.line | action",
             "rows.placeholder | ⌘-drag left of │ | - | disabled | none", "---",
             "chevron.open.com.a.Wifi | Wi-Fi | - | action", "chevron.open.com.b.Clock | Clock | - | action"})},
      {"27", true, curated, true, false,
       with({"chevron.hideleft | Hide Icons Left Of Quorvel | arrow.left.to.line | action", "---",
             "chevron.open.com.a.Wifi | Wi-Fi | - | action", "chevron.open.com.b.Clock | Clock | - | action"})},
      {"27 tight", true, {}, true, true,
       with({"chevron.hideleft | Hide Icons | arrow.left.to.line | sub: Also tightens the spacing | action", "---",
             "rows.placeholder | Nothing Hidden Yet | - | disabled | none"})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(chevronPanelRows(c.ax, c.curated, c.mac27, c.tight)), c.expected) << c.name;
  }

  // An empty answer is replaced by a disabled placeholder, so the submenu still has something to
  // show.
  EXPECT_EQ(describe(chevronAddToListChildRows({})),
            std::vector<std::string>{"rows.placeholder | No Menu-Bar Items Detected | - | disabled | none"});
  // The item's boolean decides the check mark: Wi-Fi is checked and Clock is not. In the main menu
  // above, both are listed alike whatever that value is.
  EXPECT_EQ(describe(chevronAddToListChildRows(curated)),
            (std::vector<std::string>{"chevron.toggle.com.a.Wifi | Wi-Fi | - | checked | action",
                                      "chevron.toggle.com.b.Clock | Clock | - | action"}));
}

// The dotted label is here to show that label ids survive dots inside a name. The final number is
// the unread count, and the two accounts add up to 3 + 4 = 7.
const GmailCommandAccount kWork{"work@x.com", "Work", {"Receipts", "a.b.c"}, 3};
// This account has no labels, which brings out the placeholder in the label list.
const GmailCommandAccount kHome{"home@y.org", "Home", {}, 4};

TEST(RowProvidersTest, MailRowsSignedOut) {
  // Accounts, outbox text, counts and the notification flag are all filled in, yet only the
  // sign-in row and quit remain. While signed out, the other arguments are ignored.
  EXPECT_EQ(describe(gmailCommandRows(GmailCommandState::signedOut, std::nullopt, "ignored", {kWork}, {kWork}, true,
                                      "1 waiting", 1, 1, {kWork})),
            (std::vector<std::string>{"gmail.signin | Sign In… | person.crop.circle.badge.plus | action", "---", "quit"}));
  // A status text such as an expired session is put above the sign-in row as a disabled line. Only
  // that first row is compared; the temporary vector lives until the end of the whole statement,
  // so the reference from front() stays valid.
  EXPECT_EQ(describe(gmailCommandRows(GmailCommandState::signedOut, "Session expired", "", {}, {}, false, std::nullopt,
                                      0, 0, {}))
                .front(),
            "rows.placeholder | Session expired | - | disabled | none");
}

TEST(RowProvidersTest, MailRowsSignedIn) {
  // The summary argument is shown word for word and is not computed from the accounts, so it reads
  // "2 accounts" even in cases that pass one account or none.
  const std::string header = "rows.placeholder | 2 accounts · 7 unread | - | disabled | none";
  const std::string compose = "gmail.compose | Compose | square.and.pencil | action";
  const std::string labels = "gmail.labels.menu | Labels | tag | submenu";
  const std::string refresh = "gmail.refresh | Refresh Now | arrow.clockwise | action";
  const std::string addAccount = "gmail.addaccount | Add Account… | person.crop.circle.badge.plus | action";
  // The fields follow the order of the provider's arguments after the summary text. The account
  // lists for inbox, sign-out and unread are separate, so each may have its own length.
  struct Case {
    const char* name;
    std::vector<GmailCommandAccount> inbox;
    std::vector<GmailCommandAccount> signOut;
    bool notifications;
    std::optional<std::string> outbox;
    int sending;
    int failed;
    std::vector<GmailCommandAccount> unread;
    std::vector<std::string> expected;
  };
  // One account or none gives a plain action, while two give a submenu whose id ends in ".menu".
  // Mark All As Read is absent with nothing unread, acts directly on a single unread account and
  // opens a submenu for several. Without outbox text the whole outbox block is left out, even with
  // counts of 3 and 3. With text, a sending count above 0 adds the retry for sending, and a failed
  // count above 0 adds both retry and discard for failed sends.
  const Case cases[] = {
      {"one account, nothing unread, no outbox",
       {kWork},
       {kWork},
       false,
       std::nullopt,
       3,
       3,
       {},
       {header, "---", "gmail.openinbox | Open Inbox | tray | action", compose, labels, refresh,
        "gmail.notifications | New-Mail Notifications | bell | action", "---", addAccount,
        "gmail.signout | Sign Out | rectangle.portrait.and.arrow.right | action", "---", "quit"}},
      {"two accounts, one unread, outbox idle",
       {kWork, kHome},
       {kWork, kHome},
       true,
       "all sent",
       0,
       0,
       {kHome},
       {header, "---", "gmail.openinbox.menu | Open Inbox | tray | submenu", compose, labels, refresh,
        "gmail.markallread.home@y.org | Mark All As Read | envelope.open | action",
        "gmail.notifications | New-Mail Notifications | bell | checked | action", "---",
        "rows.placeholder | Outbox: all sent | - | disabled | none", "---", addAccount,
        "gmail.signout.menu | Sign Out | rectangle.portrait.and.arrow.right | submenu", "---", "quit"}},
      {"several unread, outbox busy",
       {},
       {},
       false,
       "2 waiting, 1 failed",
       2,
       1,
       {kWork, kHome},
       {header, "---", "gmail.openinbox | Open Inbox | tray | action", compose, labels, refresh,
        "gmail.markallread.menu | Mark All As Read | envelope.open | submenu",
        "gmail.notifications | New-Mail Notifications | bell | action", "---",
        "rows.placeholder | Outbox: 2 waiting, 1 failed | - | disabled | none",
        "gmail.outbox.retrySending | Retry Sending Now | paperplane | action",
        "gmail.outbox.retryFailed | Retry Failed Sends | arrow.clockwise | action",
        "gmail.outbox.discardFailed | Discard Failed Sends | trash | action", "---", addAccount,
        "gmail.signout | Sign Out | rectangle.portrait.and.arrow.right | action", "---", "quit"}},
      {"failed sends only",
       {kWork},
       {kWork},
       false,
       "1 failed",
       0,
       1,
       {},
       {header, "---", "gmail.openinbox | Open Inbox | tray | action", compose, labels, refresh,
        "gmail.notifications | New-Mail Notifications | bell | action", "---",
        "rows.placeholder | Outbox: 1 failed | - | disabled | none",
        "gmail.outbox.retryFailed | Retry Failed Sends | arrow.clockwise | action",
        "gmail.outbox.discardFailed | Discard Failed Sends | trash | action", "---", addAccount,
        "gmail.signout | Sign Out | rectangle.portrait.and.arrow.right | action", "---", "quit"}},
  };
  for (const Case& c : cases) {
    // The status text is never shown while signed in.
    EXPECT_EQ(describe(gmailCommandRows(GmailCommandState::signedIn, "status", "2 accounts · 7 unread", c.inbox,
                                        c.signOut, c.notifications, c.outbox, c.sending, c.failed, c.unread)),
              c.expected)
        << c.name;
  }
}

TEST(RowProvidersTest, MailChildRows) {
  using Lines = std::vector<std::string>;
  const std::vector<GmailCommandAccount> both = {kWork, kHome};
  EXPECT_EQ(describe(gmailOpenInboxChildRows(both)),
            (Lines{"gmail.openinbox.work@x.com | Work | tray | action", "gmail.openinbox.home@y.org | Home | tray | action"}));
  // No accounts gives a truly empty list here and for sign-out, with no placeholder, unlike the
  // label lists further down.
  EXPECT_TRUE(gmailOpenInboxChildRows({}).empty());
  EXPECT_EQ(describe(gmailSignOutChildRows(both)),
            (Lines{"gmail.signout.work@x.com | Work | rectangle.portrait.and.arrow.right | action",
                   "gmail.signout.home@y.org | Home | rectangle.portrait.and.arrow.right | action"}));
  EXPECT_TRUE(gmailSignOutChildRows({}).empty());
  // The first row covers all accounts and shows the sum, 3 + 4 = 7, while each following row shows
  // its own count.
  EXPECT_EQ(describe(gmailMarkAllReadChildRows(both)),
            (Lines{"gmail.markallread.all | All Accounts · 7 | envelope.open | action",
                   "gmail.markallread.work@x.com | Work · 3 | envelope.open | action",
                   "gmail.markallread.home@y.org | Home · 4 | envelope.open | action"}));
  // The row for all accounts is there even without any account, with a sum of 0.
  EXPECT_EQ(describe(gmailMarkAllReadChildRows({})),
            (Lines{"gmail.markallread.all | All Accounts · 0 | envelope.open | action"}));

  const std::string workLabel = std::string("gmail.label.work@x.com") + '\0' + "Receipts";
  const std::string dottedLabel = std::string("gmail.label.work@x.com") + '\0' + "a.b.c";
  EXPECT_EQ(gmailLabelRowId("work@x.com", "a.b.c"), dottedLabel);
  // The extra 1 is the NUL and the 5 is the length of "a.b.c". This proves that the expected id
  // itself was not cut off at the NUL.
  EXPECT_EQ(dottedLabel.size(), std::string("gmail.label.work@x.com").size() + 1 + 5);
  const Lines workLabels = {workLabel + " | Receipts | tag | action", dottedLabel + " | a.b.c | tag | action"};
  EXPECT_EQ(describe(gmailLabelRows(kWork)), workLabels);
  EXPECT_EQ(describe(gmailLabelRows(kHome)), (Lines{"rows.placeholder | No Labels | - | disabled | none"}));
  // A single account skips the account level.
  EXPECT_EQ(describe(gmailLabelsChildRows({kWork})), workLabels);
  // With several accounts the first level lists the accounts, each a submenu of its own. Even
  // Home, which has no labels, is listed.
  EXPECT_EQ(describe(gmailLabelsChildRows(both)), (Lines{"gmail.labels.acct.work@x.com | Work | tag | submenu",
                                                         "gmail.labels.acct.home@y.org | Home | tag | submenu"}));
  // No accounts at all leads to the same placeholder as an account without labels.
  EXPECT_EQ(describe(gmailLabelsChildRows({})), (Lines{"rows.placeholder | No Labels | - | disabled | none"}));
}

// These menus take no arguments, so one table covers them. Each ends with a separator and quit,
// and their settings rows have ids of their own, so describe() prints them in full and not as the
// shared "settings".
TEST(RowProvidersTest, CommandRowsOfTheOtherDropDowns) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<RowsPanelRow> rows;
    Lines expected;
  };
  const Case cases[] = {
      {"clipboard",
       clipboardCommandRows(),
       {"clipboard.clear | Clear History | trash | action",
        "clipboard.settings | Clipboard Settings… | gearshape | action", "---", "quit"}},
      {"notes", notesCommandRows(), {"notes.settings | Settings… | gearshape | action", "---", "quit"}},
      {"usage",
       usageCommandRows(),
       {"usage.refresh | Refresh Now | arrow.clockwise | action", "usage.history | Usage History… | clock | action",
        "usage.settings | Usage Settings… | gearshape | action", "---", "quit"}},
      {"apps", appsCommandRows(), {"apps.settings | Settings… | gearshape | action", "---", "quit"}},
      {"folders", foldersCommandRows(), {"folders.settings | Settings… | gearshape | action", "---", "quit"}},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.rows), c.expected) << c.name;
}

}  // namespace
