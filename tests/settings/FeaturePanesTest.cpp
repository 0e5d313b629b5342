#include <gmock/gmock.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <optional>

#include "app/AppSettings.h"
#include "clipboard/ClipboardTransform.h"
#include "expansion/TextExpansionController.h"
#include "launchers/AppFolderStore.h"
#include "launchers/FolderManagerViewController.h"
#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/DatePicker.h"
#include "platform/Defaults.h"
#include "platform/ImageView.h"
#include "platform/InputMonitoring.h"
#include "platform/PopUpButton.h"
#include "platform/ProcessInfo.h"
#include "platform/ScrollView.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalAnswers.h"
#include "settings/BoundedListView.h"
#include "settings/FeaturePaneLogic.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsSplitViewController.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutRecorderView.h"
#include "tests/settings/SettingsPaneFixture.h"

namespace {

using ::testing::ElementsAre;
using settingstest::buttonTitled;
using settingstest::globalCentre;
using settingstest::globalPoint;
using settingstest::scrollIntoSight;
using settingstest::wholeInside;

// The control at the end of the row titled `title`, below `view`.
template <typename T>
T* inRow(platform::View& view, const std::string& title) {
  if (auto* stack = dynamic_cast<platform::StackView*>(&view)) {
    const auto& arranged = stack->arrangedSubviews();
    if (arranged.size() >= 2) {
      auto* label = dynamic_cast<platform::TextField*>(arranged.front());
      if (label && label->stringValue() == title) {
        if (auto* control = dynamic_cast<T*>(arranged.back())) return control;
      }
    }
  }
  for (const auto& child : view.subviews()) {
    if (auto* found = inRow<T>(*child, title)) return found;
  }
  return nullptr;
}

platform::TextField* textNamed(platform::View& view, const std::string& text) {
  if (auto* field = dynamic_cast<platform::TextField*>(&view); field && field->stringValue() == text) return field;
  for (const auto& child : view.subviews()) {
    if (auto* found = textNamed(*child, text)) return found;
  }
  return nullptr;
}

bool shown(const platform::View* view) {
  for (; view; view = view->superview()) {
    if (view->isHidden()) return false;
  }
  return true;
}

void visibleTexts(const platform::View& view, std::vector<std::string>& texts) {
  if (view.isHidden()) return;
  if (auto* text = dynamic_cast<const platform::TextField*>(&view); text && !text->stringValue().empty()) {
    texts.push_back(text->stringValue());
  }
  if (auto* button = dynamic_cast<const platform::Button*>(&view)) texts.push_back("[" + button->title() + "]");
  for (const auto& child : view.subviews()) visibleTexts(*child, texts);
}

class FeaturePanesTest : public settingstest::SettingsPaneFixture {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    TextExpansionController::resetProcessStateForTesting();
  }
  void TearDown() override {
    settings().onClipboardHotKeyChange = {};
    settings().onNotesHotKeyChange = {};
    settings().onTextExpansionChange = {};
    settings().onMailAccountVisibilityChange = {};
    settings().clipboardHotkeyConflict = false;
    SettingsPaneFixture::TearDown();
  }

  SettingsDetailController& open(PreferencesTab tab, SettingsWindowArguments arguments = {}) {
    return openPane(tab, std::move(arguments));
  }
  platform::View& pane(PreferencesTab tab) { return paneOf(tab); }
};

// Pure choices.

TEST(FeaturePaneLogicTest, SizeCapsCaptionAndPreviewFollowTheirRules) {
  struct Case {
    std::int64_t stored;
    int index;
  };
  for (const auto& [stored, index] :
       {Case{0, 0}, Case{100, 1}, Case{250, 2}, Case{1024, 4}, Case{300, 0}, Case{-5, 0}}) {
    EXPECT_EQ(FeaturePaneLogic::clipboardSizeIndex(stored), index) << stored;
  }
  std::vector<std::string> titles;
  for (const int cap : FeaturePaneLogic::clipboardSizeCaps())
    titles.push_back(FeaturePaneLogic::clipboardSizeTitle(cap));
  EXPECT_THAT(titles, ElementsAre("No Limit", "100 MB", "250 MB", "500 MB", "1 GB"));
  EXPECT_EQ(FeaturePaneLogic::storageCaption(1572864), "Currently using 1.5 MB of stored history.");
  EXPECT_EQ(FeaturePaneLogic::storageCaption(0), "Currently using 0.0 MB of stored history.");

  const std::string fifty(50, 'x');
  EXPECT_EQ(FeaturePaneLogic::snippetPreview(fifty), std::string(42, 'x') + "…");
  EXPECT_EQ(FeaturePaneLogic::snippetPreview(std::string(42, 'y')), std::string(42, 'y'));
  EXPECT_EQ(FeaturePaneLogic::snippetPreview("  first\nsecond \n"), "first second");
  // Cut by characters, never inside one.
  EXPECT_EQ(FeaturePaneLogic::snippetPreview(std::string(40, 'a') + "ééé"), std::string(40, 'a') + "éé…");
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(FeaturePaneLogicTest, PreviewCountsWhatTheUserSeesAsCharactersAndTrimsEveryWhiteSpace) {
  const std::string flag = "\U0001F1EB\U0001F1F7";  // one flag of two regional indicators
  const std::string accented = "e\u0301";            // e and a combining acute accent
  struct Case {
    std::string text;
    std::string preview;
  };
  for (const auto& [text, preview] : {
           Case{repeated(flag, 30), repeated(flag, 30)},
           Case{repeated(flag, 43), repeated(flag, 42) + "…"},
           Case{repeated(accented, 42), repeated(accented, 42)},
           Case{repeated(accented, 43), repeated(accented, 42) + "…"},
           Case{"\u00A0\u3000obviously\u2028\v", "obviously"},
           Case{"\u3000\u3000", ""},
       }) {
    EXPECT_EQ(FeaturePaneLogic::snippetPreview(text), preview) << text;
  }
}

TEST(FeaturePaneLogicTest, TransformsFallIntoNineGroupsInRowsOfThree) {
  const auto groups = FeaturePaneLogic::transformGroups();
  std::vector<std::size_t> sizes;
  for (const auto& group : groups) sizes.push_back(group.size());
  EXPECT_THAT(sizes, ElementsAre(4u, 5u, 6u, 3u, 2u, 2u, 3u, 2u, 2u));
  EXPECT_EQ(groups[8].front(), ClipboardTransform::rot13);
  const auto rows = FeaturePaneLogic::rowsOfThree(groups[1]);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_THAT(rows[1], ElementsAre(ClipboardTransform::sentence, ClipboardTransform::swapCase));
}

TEST(FeaturePaneLogicTest, PinItemsKeepThePinnedNoteWhileLoadingAndNameUntitledNotes) {
  // Loading: the pinned note from its stored title, or "Pinned Note" without one.
  auto loading = FeaturePaneLogic::pinItems({}, std::string("n7"), std::string("Groceries"));
  EXPECT_THAT(loading.titles, ElementsAre("Notes List", "Groceries"));
  EXPECT_EQ(loading.selected, 1);
  EXPECT_THAT(FeaturePaneLogic::pinItems({}, std::string("n7"), std::nullopt).titles,
              ElementsAre("Notes List", "Pinned Note"));
  // Listed notes in order, an untitled one as "New Note"; the pinned one selected in place.
  const auto listed =
      FeaturePaneLogic::pinItems({{"a", "Alpha"}, {"b", "Beta"}, {"c", ""}}, std::string("b"), std::string("Old"));
  EXPECT_THAT(listed.titles, ElementsAre("Notes List", "Alpha", "Beta", "New Note"));
  EXPECT_THAT(listed.ids, ElementsAre("", "a", "b", "c"));
  EXPECT_EQ(listed.selected, 2);
  EXPECT_EQ(FeaturePaneLogic::pinItems({{"a", "Alpha"}}, std::string(""), std::nullopt).selected, 0);
}

// Clipboard.

TEST_F(FeaturePanesTest, ClipboardPaneOnAFreshInstall) {
  open(PreferencesTab::clipboard);
  platform::View& clipboard = pane(PreferencesTab::clipboard);
  auto* recorder = inRow<ShortcutRecorderView>(clipboard, "Shortcut:");
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->title(), "⇧⌘V");
  EXPECT_TRUE(recorder->isEnabled());
  for (const char* kind : {"Text", "Images", "Files"}) {
    EXPECT_EQ(buttonTitled(clipboard, kind)->state(), platform::ControlState::on) << kind;
  }
  EXPECT_EQ(inRow<platform::PopUpButton>(clipboard, "Size:")->titleOfSelectedItem(), "No Limit");
  EXPECT_EQ(inRow<platform::PopUpButton>(clipboard, "Sort By:")->titleOfSelectedItem(), "Time Of Last Copy");
  EXPECT_FALSE(inRow<platform::Switch>(clipboard, "Paste When I Pick An Item:")->isOn());
  EXPECT_NE(textNamed(clipboard, "Currently using 0.0 MB of stored history."), nullptr);
  // Every transform ticked, and the section folded until its disclosure is clicked.
  platform::Button* rot13 = buttonTitled(clipboard, "ROT13");
  ASSERT_NE(rot13, nullptr);
  EXPECT_EQ(rot13->state(), platform::ControlState::on);
  EXPECT_FALSE(shown(rot13));
  platform::View* header = textNamed(clipboard, "Paste Transforms")->superview();
  auto* disclosure =
      dynamic_cast<platform::Button*>(dynamic_cast<platform::StackView*>(header)->arrangedSubviews().front());
  ASSERT_NE(disclosure, nullptr);
  EXPECT_EQ(disclosure->accessibilityLabel(), "Expand");
  disclosure->performClick();
  EXPECT_TRUE(shown(rot13));
  EXPECT_EQ(disclosure->accessibilityLabel(), "Collapse");
  disclosure->performClick();
  EXPECT_FALSE(shown(rot13));
  EXPECT_EQ(disclosure->accessibilityLabel(), "Expand");
}

TEST_F(FeaturePanesTest, ClipboardShortcutSwitchGreysTheRowAndRecordingCallsTheHotKeyTwice) {
  std::vector<std::pair<std::int64_t, std::int64_t>> applied;
  settings().onClipboardHotKeyChange = [&] {
    applied.emplace_back(settings().clipboardHotkeyKeyCode(), settings().integer("settings.clipboardHotkeyModifiers"));
  };
  open(PreferencesTab::clipboard);
  platform::View& clipboard = pane(PreferencesTab::clipboard);
  auto* recorder = inRow<ShortcutRecorderView>(clipboard, "Shortcut:");
  recorder->onChange(11, static_cast<int>(platform::ModifierFlag::command | platform::ModifierFlag::option));
  // Code first with the old modifiers, then both.
  EXPECT_THAT(applied, ElementsAre(std::pair<std::int64_t, std::int64_t>{11, 0x120000},
                                   std::pair<std::int64_t, std::int64_t>{11, 0x180000}));

  applied.clear();
  auto* toggle = inRow<platform::Switch>(clipboard, "Use A Global Shortcut:");
  toggle->performClick();
  EXPECT_FALSE(settings().flag("settings.clipboardHotkeyEnabled"));
  EXPECT_EQ(applied.size(), 1u);
  EXPECT_FALSE(recorder->isEnabled());
  toggle->performClick();
  EXPECT_TRUE(recorder->isEnabled());
}

TEST_F(FeaturePanesTest, ClipboardConflictWarningShowsOnlyWhenRegistrationFailed) {
  settings().clipboardHotkeyConflict = true;
  open(PreferencesTab::clipboard);
  std::vector<std::string> texts;
  visibleTexts(pane(PreferencesTab::clipboard), texts);
  const auto warned = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
    return text.find("The clipboard is still reachable from the menu bar icon.") != std::string::npos;
  });
  EXPECT_EQ(warned, 1);
}

TEST_F(FeaturePanesTest, ClipboardStorageAndTransformsWriteWhatWasPicked) {
  store().set("settings.clipboardMaxMB", std::int64_t{300});
  store().remove("settings.clipboardEnabledTransforms");
  open(PreferencesTab::clipboard);
  platform::View& clipboard = pane(PreferencesTab::clipboard);
  auto* size = inRow<platform::PopUpButton>(clipboard, "Size:");
  EXPECT_EQ(size->titleOfSelectedItem(), "No Limit");
  EXPECT_EQ(settings().clipboardMaxMB(), 300);  // kept until the user picks
  size->pick(2);
  EXPECT_EQ(settings().clipboardMaxMB(), 250);
  inRow<platform::PopUpButton>(clipboard, "Sort By:")->pick(2);
  EXPECT_EQ(store().string("settings.clipboardSortMode"), "frequency");

  // With the key missing the first click starts from all 29.
  platform::Button* rot13 = buttonTitled(clipboard, "ROT13");
  rot13->performClick();
  auto enabled = settings().clipboardEnabledTransforms();
  EXPECT_EQ(enabled.size(), 28u);
  EXPECT_FALSE(enabled.contains("rot13"));
  rot13->performClick();
  enabled = settings().clipboardEnabledTransforms();
  EXPECT_EQ(enabled.size(), 29u);
  EXPECT_TRUE(enabled.contains("rot13"));

  buttonTitled(clipboard, "Images")->performClick();
  EXPECT_FALSE(settings().flag("settings.clipboardSaveImages"));
}

// Text expansion.

constexpr const char* kExpansionCaption =
    "Type a shortcut in any app and it expands to the text, for example \u201Cob\u201D \u2192 \u201Cobviously\u201D.  The menu "
    "above adds today's date, the time, the clipboard, where the cursor lands, or a blank you type each time.  Needs "
    "Accessibility + Input Monitoring permission (macOS asks once).  Use short, distinctive shortcuts.";

class TextExpansionSectionTest : public FeaturePanesTest {
 protected:
  SettingsDetailController& openSection() {
    SettingsDetailController& detail = open(PreferencesTab::clipboard);
    keyword = detail.expansionKeywordField();
    text = detail.expansionTextField();
    return detail;
  }
  void add(const std::string& typedKeyword, const std::string& typedText) {
    keyword->setStringValue(typedKeyword);
    text->setStringValue(typedText);
    buttonTitled(pane(PreferencesTab::clipboard), "Add")->performClick();
  }
  std::vector<std::string> listed(SettingsDetailController& detail) {
    std::vector<std::string> rows;
    for (platform::View* row : detail.expansionListStack()->arrangedSubviews()) {
      std::vector<std::string> parts;
      visibleTexts(*row, parts);
      std::string joined;
      for (const auto& part : parts) joined += (joined.empty() ? "" : " ") + part;
      rows.push_back(joined);
    }
    return rows;
  }
  platform::TextField* keyword = nullptr;
  platform::TextField* text = nullptr;
};

TEST_F(TextExpansionSectionTest, AddingStoresTheTrimmedKeywordAndReplacesARepeat) {
  SettingsDetailController& detail = openSection();
  EXPECT_THAT(listed(detail), ElementsAre("No shortcuts yet.  Add one above, for example “ob” → “obviously”."));
  add(" ob ", "obviously");
  ASSERT_EQ(settings().textExpansionSnippets().size(), 1u);
  EXPECT_EQ(settings().textExpansionSnippets()[0].keyword, "ob");
  EXPECT_EQ(settings().textExpansionSnippets()[0].text, "obviously");
  EXPECT_EQ(keyword->stringValue(), "");
  EXPECT_EQ(text->stringValue(), "");
  EXPECT_THAT(listed(detail), ElementsAre("ob → obviously [✕]"));

  add("brb", " be right back ");
  add("ob", std::string(50, 'o'));
  const auto snippets = settings().textExpansionSnippets();
  ASSERT_EQ(snippets.size(), 2u);
  EXPECT_EQ(snippets[0].keyword, "brb");
  EXPECT_EQ(snippets[0].text, " be right back ");  // stored untrimmed
  EXPECT_EQ(snippets[1].keyword, "ob");
  EXPECT_THAT(listed(detail), ElementsAre("brb → be right back [✕]", "ob → " + std::string(42, 'o') + "… [✕]"));

  buttonTitled(*detail.expansionListStack(), "✕")->performClick();
  EXPECT_EQ(settings().textExpansionSnippets().size(), 1u);
  EXPECT_EQ(listed(detail).size(), 1u);
}

TEST_F(TextExpansionSectionTest, EachSnippetAddedThroughTheFieldsShowsAsARowInTheGrowingList) {
  SettingsDetailController& detail = openSection();
  window->window()->makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  platform::ScrollView& paneScroll = detail.scrollView();
  platform::Button* addButton = buttonTitled(pane(PreferencesTab::clipboard), "Add");
  ASSERT_TRUE(scrollIntoSight(driver, paneScroll, *addButton));
  const auto typeSnippet = [&](const std::string& typedKeyword, const std::string& typedText) {
    driver.postClick(globalCentre(*keyword));
    driver.typeText(typedKeyword);
    driver.postClick(globalCentre(*text));
    driver.typeText(typedText);
    driver.postClick(globalCentre(*addButton));
  };
  typeSnippet("ob", "obviously");
  typeSnippet("brb", "be right back");
  ASSERT_EQ(settings().textExpansionSnippets().size(), 2u);
  EXPECT_THAT(listed(detail), ElementsAre("ob → obviously [✕]", "brb → be right back [✕]"));

  // Both rows have their full height, one above the other, inside the list's frame, and the
  // list inside its card: 4 pt between the rows, and no more than that.
  platform::StackView& list = *detail.expansionListStack();
  platform::View& bounded = *list.superview()->superview();
  ASSERT_NE(dynamic_cast<BoundedListView*>(&bounded), nullptr);
  platform::View* card = bounded.superview();
  while (card && !dynamic_cast<SettingsCard*>(card)) card = card->superview();
  ASSERT_NE(card, nullptr);
  const std::vector<platform::View*>& rows = list.arrangedSubviews();
  ASSERT_EQ(rows.size(), 2u);
  for (platform::View* row : rows) {
    EXPECT_GT(row->frame().height(), 0);
    EXPECT_EQ(row->frame().height(), row->fittingSize().height);
    EXPECT_TRUE(wholeInside(*row, bounded));
    EXPECT_TRUE(wholeInside(*row, *card));
  }
  EXPECT_EQ(rows[0]->convertToScreen(rows[0]->bounds()).minY() - rows[1]->convertToScreen(rows[1]->bounds()).maxY(), 4);
  EXPECT_EQ(bounded.frame().height(), rows[0]->frame().height() + 4 + rows[1]->frame().height());
  // The caption under the card moved down with it.
  platform::TextField* caption = textNamed(pane(PreferencesTab::clipboard), kExpansionCaption);
  ASSERT_NE(caption, nullptr);
  EXPECT_LE(caption->convertToScreen(caption->bounds()).maxY(), card->convertToScreen(card->bounds()).minY());
}

TEST_F(TextExpansionSectionTest, InvalidKeywordsAndBlankTextsAreRefusedSilently) {
  settings().setTextExpansionSnippets(
      {{platform::Uuid::random(), "o b", "kept"}, {platform::Uuid::random(), "", "no keyword"}});
  SettingsDetailController& detail = openSection();
  struct Case {
    const char* keyword;
    const char* text;
  };
  for (const auto& [typedKeyword, typedText] :
       {Case{"o b", "obviously"}, Case{"", "obviously"}, Case{"ob", " \n\t "}, Case{"ob", "\u00A0"},
        Case{"ob", "\u3000\u3000"}, Case{"ob", "\u2028"}, Case{"ob", "\v"}}) {
    add(typedKeyword, typedText);
    EXPECT_EQ(keyword->stringValue(), typedKeyword);
    EXPECT_EQ(text->stringValue(), typedText);
    EXPECT_EQ(settings().textExpansionSnippets().size(), 2u);
  }
  // Stored snippets with invalid keywords are never replaced by a new one.
  add("ob", "obviously");
  EXPECT_EQ(settings().textExpansionSnippets().size(), 3u);
  EXPECT_THAT(listed(detail), ElementsAre("o b → kept [✕]", "- → no keyword [✕]", "ob → obviously [✕]"));
}

TEST_F(TextExpansionSectionTest, FillInsInsertAtTheSelectionOrTheEnd) {
  SettingsDetailController& detail = openSection();
  auto* fillIns = inRow<platform::PopUpButton>(pane(PreferencesTab::clipboard), "Fill-Ins:");
  ASSERT_NE(fillIns, nullptr);
  EXPECT_TRUE(fillIns->pullsDown());
  EXPECT_EQ(fillIns->itemTitles().size(), 6u);

  // Not being edited: the field takes the focus and the token goes at the end.
  text->setStringValue("Hi ");
  fillIns->pick(3);
  EXPECT_EQ(text->stringValue(), "Hi {clipboard}");
  EXPECT_EQ(text->window()->firstResponder(), text);

  // Being edited with a selection: the token replaces it.
  text->setStringValue("It is NOW.");
  text->setSelection({6, 3});
  fillIns->pick(2);
  EXPECT_EQ(text->stringValue(), "It is {time}.");

  // A blank leaves its name selected, so typing renames it.
  text->setStringValue("Dear ");
  text->setSelection({5, 0});
  fillIns->pick(5);
  EXPECT_EQ(text->stringValue(), "Dear {fill:Name}");
  const auto selection = text->selection();
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(text->stringValue().substr(selection->start, selection->length), "Name");
  (void)detail;
}

TEST_F(TextExpansionSectionTest, PermissionRowFollowsTheGrantsAndTheEngine) {
  driver.setAccessibilityTrusted(false);
  SettingsDetailController& detail = openSection();
  platform::View& clipboard = pane(PreferencesTab::clipboard);
  EXPECT_EQ(detail.expansionPermLabel()->stringValue(), "Accessibility is off");
  EXPECT_EQ(detail.expansionPermLabel()->textColor(), platform::DynamicColor(platform::NamedColor::tertiaryLabel));
  EXPECT_FALSE(detail.expansionPermButton()->isEnabled());
  EXPECT_FALSE(shown(detail.expansionPermSteps()));
  EXPECT_FALSE(inRow<platform::PopUpButton>(clipboard, "When To Expand:")->isEnabled());

  // Switching on with Accessibility but no Input Monitoring.
  int starts = 0;
  settings().onTextExpansionChange = [&] { ++starts; };
  driver.setAccessibilityTrusted(true);
  driver.setInputMonitoring(platform::InputMonitoring::Access::denied);
  driver.letKeyTapsThroughWithoutAccess(false);
  inRow<platform::Switch>(clipboard, "Expand Shortcuts As I Type:")->performClick();
  EXPECT_EQ(detail.expansionPermLabel()->stringValue(), "Input Monitoring is off");
  EXPECT_EQ(detail.expansionPermLabel()->textColor(), platform::DynamicColor(platform::NamedColor::systemOrange));
  EXPECT_EQ(detail.expansionPermButton()->title(), "Open System Settings…");
  EXPECT_TRUE(detail.expansionPermButton()->isEnabled());
  EXPECT_TRUE(shown(detail.expansionPermSteps()));
  EXPECT_TRUE(inRow<platform::PopUpButton>(clipboard, "When To Expand:")->isEnabled());

  // Everything granted but the engine will not start: one attempt, then the reopen advice.
  driver.setInputMonitoring(platform::InputMonitoring::Access::granted);
  starts = 0;
  detail.refreshExpansionPermission();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(detail.expansionPermLabel()->stringValue(), "Reopen Quorvel to start");
  EXPECT_EQ(detail.expansionPermButton()->title(), "Quit and Reopen");
  EXPECT_FALSE(detail.expansionPermButton()->isHidden());
}

// Mail.

mail::SettingsAccountRow account(const std::string& email, bool needsReauth) {
  mail::SettingsAccountRow row;
  row.id = "gmail:" + email;
  row.email = email;
  row.needsReauth = needsReauth;
  return row;
}

TEST_F(FeaturePanesTest, MailAccountListShowsStatesAndRebuildsOnlyOnAChangedSignature) {
  std::vector<mail::SettingsAccountRow> rows;
  int asked = 0;
  std::vector<std::string> reconnected;
  SettingsWindowArguments arguments;
  arguments.accountsProvider = [&] {
    ++asked;
    return rows;
  };
  arguments.reconnectAccount = [&](const std::string& id) { reconnected.push_back(id); };
  SettingsDetailController& detail = open(PreferencesTab::gmail, std::move(arguments));
  std::vector<std::string> texts;
  visibleTexts(*detail.accountsListStack(), texts);
  EXPECT_THAT(texts, ElementsAre("No mail accounts connected yet.", "[Add Account…]"));

  rows = {account("ada@example.com", false), account("bob@example.com", true)};
  detail.mailAccountsChangedNote();
  texts.clear();
  visibleTexts(*detail.accountsListStack(), texts);
  EXPECT_THAT(texts, ElementsAre("ada@example.com", "Gmail", "[Show In Menu Bar]", "[Remove]", "bob@example.com",
                                 "Gmail · Sign In Again Needed", "[Show In Menu Bar]", "[Reconnect]", "[Remove]",
                                 "[Add Account…]"));
  buttonTitled(*detail.accountsListStack(), "Reconnect")->performClick();
  EXPECT_THAT(reconnected, ElementsAre("gmail:bob@example.com"));

  // The same accounts again rebuild nothing; a changed flag does.
  platform::View* firstRow = detail.accountsListStack()->arrangedSubviews().front();
  detail.mailAccountsChangedNote();
  EXPECT_EQ(detail.accountsListStack()->arrangedSubviews().front(), firstRow);
  rows[1].needsReauth = false;
  detail.mailAccountsChangedNote();
  EXPECT_EQ(buttonTitled(*detail.accountsListStack(), "Reconnect"), nullptr);
  EXPECT_EQ(SettingsDetailController::accountsSignature(rows),
            "gmail:ada@example.com#ada@example.com|gmail:bob@example.com#bob@example.com");

  // Hiding writes the set; removing asks first.
  int visibility = 0;
  settings().onMailAccountVisibilityChange = [&] { ++visibility; };
  buttonTitled(*detail.accountsListStack(), "Show In Menu Bar")->performClick();
  EXPECT_THAT(settings().hiddenMailAccounts(), ElementsAre("gmail:ada@example.com"));
  EXPECT_EQ(visibility, 1);
  (void)asked;
}

TEST_F(FeaturePanesTest, MailRemovalRunsOnlyWhenConfirmed) {
  std::vector<std::string> removed;
  SettingsWindowArguments arguments;
  arguments.accountsProvider = [] { return std::vector<mail::SettingsAccountRow>{account("ada@example.com", false)}; };
  arguments.removeAccount = [&](const std::string& id) { removed.push_back(id); };
  SettingsDetailController& detail = open(PreferencesTab::gmail, std::move(arguments));
  sim::Desktop::shared().queueAlertAnswer(1);
  buttonTitled(*detail.accountsListStack(), "Remove")->performClick();
  EXPECT_TRUE(removed.empty());
  sim::Desktop::shared().queueAlertAnswer(0);
  buttonTitled(*detail.accountsListStack(), "Remove")->performClick();
  EXPECT_THAT(removed, ElementsAre("gmail:ada@example.com"));
  EXPECT_EQ(sim::Desktop::shared().shownAlerts().back().messageText, "Remove ada@example.com - Gmail?");
}

TEST_F(FeaturePanesTest, MailOptionsShowFallbacksAndFollowTheEnablingRules) {
  store().set("settings.pollMinutes", std::int64_t{3});
  store().set("settings.mailLoadLimit", std::int64_t{75});
  SettingsWindowArguments one;
  one.sendAccounts = {{"a", "a@example.com", "a@example.com"}};
  open(PreferencesTab::gmail, one);
  EXPECT_EQ(textNamed(pane(PreferencesTab::gmail), "Sending"), nullptr);

  SettingsWindowArguments two;
  two.sendAccounts = {{"a", "a@example.com", "a@example.com"}, {"b", "a@example.com", "a@example.com - Gmail"}};
  open(PreferencesTab::gmail, two);
  platform::View& mailPane = pane(PreferencesTab::gmail);
  auto* sender = inRow<platform::PopUpButton>(mailPane, "Default Account For New Mail:");
  ASSERT_NE(sender, nullptr);
  EXPECT_THAT(sender->itemTitles(), ElementsAre("Automatic (First Account)", "a@example.com", "a@example.com - Gmail"));
  sender->pick(2);
  EXPECT_EQ(settings().defaultSendAccountId(), "b");
  EXPECT_EQ(inRow<platform::PopUpButton>(mailPane, "Check Every:")->titleOfSelectedItem(), "1 Minute");
  EXPECT_EQ(inRow<platform::PopUpButton>(mailPane, "Messages To Load Per Account:")->titleOfSelectedItem(), "100");

  auto* sound = inRow<platform::Switch>(mailPane, "Play A Sound:");
  auto* quiet = inRow<platform::Switch>(mailPane, "Silence During Quiet Hours:");
  auto* from = inRow<platform::DatePicker>(mailPane, "From:");
  ASSERT_TRUE(sound && quiet && from);
  EXPECT_TRUE(sound->isEnabled());
  EXPECT_FALSE(from->isEnabled());  // quiet hours start off
  quiet->performClick();
  EXPECT_TRUE(from->isEnabled());
  EXPECT_EQ(store().boolean("gmail.notifications.quietHours.enabled"), true);
  inRow<platform::Switch>(mailPane, "Show Notifications:")->performClick();
  EXPECT_FALSE(sound->isEnabled());
  EXPECT_FALSE(quiet->isEnabled());
  EXPECT_FALSE(from->isEnabled());
  inRow<platform::Switch>(mailPane, "Show Notifications:")->performClick();
  EXPECT_TRUE(from->isEnabled());

  auto* undoWindow = inRow<platform::PopUpButton>(mailPane, "Undo Window:");
  inRow<platform::Switch>(mailPane, "Hold Sent Mail For Undo:")->performClick();
  EXPECT_FALSE(undoWindow->isEnabled());
  EXPECT_EQ(SettingsDetailController::minutesAfterMidnight(from->dateValue()), 1320);
}

// The user's time zone for one test: the calendar and the formatters both follow it.
class TimeZoneForTesting {
 public:
  explicit TimeZoneForTesting(const char* zone) : savedDefault_(icu::TimeZone::createDefault()) {
    if (const char* tz = std::getenv("TZ")) savedTZ_ = tz;
    ::setenv("TZ", zone, 1);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  }
  ~TimeZoneForTesting() {
    if (savedTZ_) ::setenv("TZ", savedTZ_->c_str(), 1);
    else ::unsetenv("TZ");
    icu::TimeZone::adoptDefault(savedDefault_);
  }
  TimeZoneForTesting(const TimeZoneForTesting&) = delete;
  TimeZoneForTesting& operator=(const TimeZoneForTesting&) = delete;

 private:
  icu::TimeZone* savedDefault_;
  std::optional<std::string> savedTZ_;
};

TEST_F(FeaturePanesTest, QuietHoursKeepTheirClockTimesOnADayTheClocksChange) {
  const TimeZoneForTesting berlin("Europe/Berlin");
  // 2026-03-29 12:00 UTC: Berlin moved its clocks from 02:00 to 03:00 this morning.
  sim::Driver::resetWorldForTesting(home(), platform::dateFromUnixTime(1774785600.0));
  store().set("gmail.notifications.quietHours.enabled", true);
  SettingsDetailController& detail = open(PreferencesTab::gmail);
  window->window()->makeKeyAndOrderFront();
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  platform::View& mailPane = pane(PreferencesTab::gmail);
  auto* from = inRow<platform::DatePicker>(mailPane, "From:");
  auto* to = inRow<platform::DatePicker>(mailPane, "To:");
  ASSERT_TRUE(from && to);
  const platform::Calendar calendar("Europe/Berlin");
  // 22:00 is 20:00 UTC that day and 07:00 is 05:00 UTC.
  EXPECT_EQ(from->dateValue(), platform::dateFromUnixTime(1774814400.0));
  EXPECT_EQ(to->dateValue(), platform::dateFromUnixTime(1774760400.0));
  EXPECT_EQ(calendar.hourOfDay(from->dateValue()), 22);
  EXPECT_EQ(calendar.hourOfDay(to->dateValue()), 7);

  // The user steps the minutes up with the upper arrow: 22:01 is stored, not an hour off.
  ASSERT_TRUE(from->isEnabled());
  ASSERT_TRUE(scrollIntoSight(driver, detail.scrollView(), *from));
  const double upperArrowY = from->isFlipped() ? from->bounds().height() * 0.25 : from->bounds().height() * 0.75;
  driver.postClick(globalPoint(*from, {from->bounds().width() - platform::DatePicker::kStepperWidth / 2, upperArrowY}));
  EXPECT_EQ(store().integer("gmail.notifications.quietHours.start"), 22 * 60 + 1);
}

// A quiet-hours time the clocks skip that day (02:30 in Berlin on 29 March 2026, when 02:00 became
// 03:00) shows as the next time that exists, 03:00 (01:00 UTC), as the system's calendar sets it.
TEST_F(FeaturePanesTest, AQuietHoursTimeTheClocksSkipShowsTheNextTimeThatExists) {
  const TimeZoneForTesting berlin("Europe/Berlin");
  sim::Driver::resetWorldForTesting(home(), platform::dateFromUnixTime(1774785600.0));
  store().set("gmail.notifications.quietHours.start", std::int64_t{2 * 60 + 30});
  open(PreferencesTab::gmail);
  auto* from = inRow<platform::DatePicker>(pane(PreferencesTab::gmail), "From:");
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->dateValue(), platform::dateFromUnixTime(1774746000.0));
  EXPECT_EQ(SettingsDetailController::minutesAfterMidnight(from->dateValue()), 3 * 60);
  EXPECT_EQ(store().integer("gmail.notifications.quietHours.start"), 2 * 60 + 30);  // shown, not written
}

TEST_F(FeaturePanesTest, TheAccountsCardGrowsWithItsListAndMovesTheSectionsBelow) {
  std::vector<mail::SettingsAccountRow> rows;
  SettingsWindowArguments arguments;
  arguments.accountsProvider = [&] { return rows; };
  SettingsDetailController& detail = open(PreferencesTab::gmail, std::move(arguments));
  rows = {account("ada@example.com", false), account("bob@example.com", true), account("cy@example.com", false)};
  detail.mailAccountsChangedNote();
  platform::StackView& list = *detail.accountsListStack();
  ASSERT_EQ(list.arrangedSubviews().size(), 4u);  // three accounts and the Add Account… button
  platform::View* card = list.superview();
  while (card && !dynamic_cast<SettingsCard*>(card)) card = card->superview();
  ASSERT_NE(card, nullptr);
  double below = INFINITY;  // screen space has y up: each row lies under the one before
  for (platform::View* row : list.arrangedSubviews()) {
    EXPECT_GT(row->frame().height(), 0);
    EXPECT_EQ(row->frame().height(), row->fittingSize().height);
    EXPECT_TRUE(wholeInside(*row, *card));
    const platform::Rect onScreen = row->convertToScreen(row->bounds());
    EXPECT_LE(onScreen.maxY(), below);
    below = onScreen.minY();
  }
  platform::TextField* inbox = textNamed(pane(PreferencesTab::gmail), "Inbox");
  ASSERT_NE(inbox, nullptr);
  EXPECT_LE(inbox->convertToScreen(inbox->bounds()).maxY(), card->convertToScreen(card->bounds()).minY());
}

// Folders and Apps.

TEST_F(FeaturePanesTest, FoldersStartFolderShowsHomeAndATildePath) {
  SettingsDetailController& detail = open(PreferencesTab::folders);
  platform::View& folders = pane(PreferencesTab::folders);
  EXPECT_NE(textNamed(folders, "Opens At:  Home"), nullptr);
  const std::string chosen = writeFile("Projects/keep.txt", "x").substr(0, home().size() + 9);
  sim::ModalAnswers::queueOpenPanelAnswer(chosen);
  buttonTitled(folders, "Choose…")->performClick();
  EXPECT_EQ(store().string("settings.foldersStartPath"), chosen);
  EXPECT_NE(textNamed(folders, "Opens At:  ~/Projects"), nullptr);
  const auto& panel = sim::ModalAnswers::shownOpenPanels().back();
  EXPECT_TRUE(panel.canChooseDirectories);
  EXPECT_FALSE(panel.canChooseFiles);
  EXPECT_EQ(panel.prompt, "Choose");

  buttonTitled(folders, "Use Home")->performClick();
  EXPECT_EQ(store().string("settings.foldersStartPath"), "");
  EXPECT_NE(textNamed(folders, "Opens At:  Home"), nullptr);
  EXPECT_EQ(detail.foldersStartDisplay(), "Home");

  inRow<platform::PopUpButton>(folders, "Open Items With:")->pick(1);
  EXPECT_FALSE(settings().flag("settings.foldersOpenOnSingleClick"));
  store().set("settings.foldersRecents", platform::ValueArray{platform::Value(std::string("/tmp"))});
  buttonTitled(folders, "Clear Recents")->performClick();
  EXPECT_TRUE(settings().foldersRecents().empty());
}

TEST_F(FeaturePanesTest, BoundedListGrowsToItsCapThenScrolls) {
  SettingsDetailController& detail = open(PreferencesTab::folders);
  struct Case {
    double listHeight;
    double shownHeight;
    bool scrolls;
  };
  for (const auto& [listHeight, shownHeight, scrolls] :
       {Case{100, 100, false}, Case{132, 132, false}, Case{133, 132, true}}) {
    auto list = std::make_unique<platform::View>();
    list->setFixedHeight(listHeight);
    auto bounded = detail.boundedList(std::move(list), 132);
    bounded->setFrameSize({300, bounded->fittingSize().height});
    EXPECT_EQ(bounded->fittingSize().height, shownHeight) << listHeight;
    EXPECT_EQ(bounded->hasVerticalScroller(), scrolls) << listHeight;
  }
}

// Notes and Quick Search.

TEST_F(FeaturePanesTest, NotesPinPopupLoadsOncePerWindowAndWritesThePick) {
  store().set("settings.notesPinnedNoteID", std::string("n2"));
  store().set("settings.notesPinnedNoteTitle", std::string("Groceries"));
  int requests = 0;
  std::function<void(std::vector<NotePick>)> answer;
  SettingsWindowArguments arguments;
  arguments.notesProvider = [&](std::function<void(std::vector<NotePick>)> completion) {
    ++requests;
    answer = std::move(completion);
  };
  SettingsDetailController& detail = open(PreferencesTab::notes, std::move(arguments));
  platform::PopUpButton* pin = detail.notesPinPopup();
  ASSERT_NE(pin, nullptr);
  EXPECT_THAT(pin->itemTitles(), ElementsAre("Notes List", "Groceries"));
  EXPECT_EQ(pin->titleOfSelectedItem(), "Groceries");

  answer({{"n1", "Alpha"}, {"n2", "Groceries list"}, {"n3", ""}});
  EXPECT_THAT(pin->itemTitles(), ElementsAre("Notes List", "Alpha", "Groceries list", "New Note"));
  EXPECT_EQ(pin->indexOfSelectedItem(), 2);
  detail.show(PreferencesTab::search);
  detail.show(PreferencesTab::notes);
  EXPECT_EQ(requests, 1);

  pin->pick(1);
  EXPECT_EQ(store().string("settings.notesPinnedNoteID"), "n1");
  EXPECT_EQ(store().string("settings.notesPinnedNoteTitle"), "Alpha");
  pin->pick(0);
  EXPECT_EQ(store().string("settings.notesPinnedNoteID"), "");
  EXPECT_EQ(store().string("settings.notesPinnedNoteTitle"), "");
  EXPECT_EQ(settings().notesPinnedNoteID(), std::nullopt);
}

TEST_F(FeaturePanesTest, NotesAndQuickSearchShortcutsShowTheirDefaultsAndFollowTheirSwitch) {
  int notesChanges = 0;
  settings().onNotesHotKeyChange = [&] { ++notesChanges; };
  open(PreferencesTab::notes);
  platform::View& notes = pane(PreferencesTab::notes);
  auto* recorder = inRow<ShortcutRecorderView>(notes, "Shortcut:");
  EXPECT_EQ(recorder->title(), "⌃⌥N");
  EXPECT_TRUE(inRow<platform::Switch>(notes, "Auto-Save Edits:")->isOn());
  EXPECT_EQ(inRow<ShortcutRecorderView>(pane(PreferencesTab::search), "Shortcut:")->title(), "⌥Space");

  recorder->onChange(45, static_cast<int>(platform::ModifierFlag::command));
  EXPECT_EQ(notesChanges, 2);
  EXPECT_EQ(settings().notesHotkeyKeyCode(), 45);
  EXPECT_EQ(settings().integer("settings.notesHotkeyModifiers"), static_cast<std::int64_t>(platform::ModifierFlag::command));
  inRow<platform::Switch>(notes, "Use A Global Shortcut:")->performClick();
  EXPECT_EQ(notesChanges, 3);
  EXPECT_FALSE(recorder->isEnabled());
}

}  // namespace

namespace {

TEST_F(TextExpansionSectionTest, ARunningEngineShowsGrantedWithNoButtonOrSteps) {
  driver.setAccessibilityTrusted(true);
  driver.setInputMonitoring(platform::InputMonitoring::Access::granted);
  settings().store().set("settings.textExpansionEnabled", true);
  // The refresh's one start attempt brings the engine up, as the application delegate does.
  std::unique_ptr<TextExpansionController> engine;
  settings().onTextExpansionChange = [&] {
    if (engine) return;
    engine = std::make_unique<TextExpansionController>();
    engine->start();
  };
  SettingsDetailController& detail = openSection();
  ASSERT_TRUE(TextExpansionController::engineActive());
  EXPECT_EQ(detail.expansionPermLabel()->stringValue(), "Granted");
  EXPECT_EQ(detail.expansionPermLabel()->textColor(), platform::DynamicColor(platform::NamedColor::secondaryLabel));
  EXPECT_TRUE(detail.expansionPermButton()->isHidden());
  EXPECT_FALSE(shown(detail.expansionPermSteps()));
  settings().onTextExpansionChange = {};
  engine.reset();
}

TEST_F(FeaturePanesTest, AppsPaneEmbedsTheFolderManagerLive) {
  AppFolderStore folders(home() + "/folders.json");
  SettingsWindowArguments arguments;
  arguments.folderStore = &folders;
  SettingsDetailController& detail = open(PreferencesTab::apps, std::move(arguments));
  FolderManagerViewController* manager = detail.folderManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->isEnabled);
  EXPECT_TRUE(manager->addButton().isEnabled());
  // The manager's view sits in the pane itself, which fills the width.
  bool inside = false;
  for (platform::View* view = &manager->folderTable(); view; view = view->superview())
    inside |= view == &pane(PreferencesTab::apps);
  EXPECT_TRUE(inside);
  EXPECT_EQ(pane(PreferencesTab::apps).frame().width(), detail.scrollView().contentView().frame().width());
}

}  // namespace

namespace {

TEST_F(FeaturePanesTest, QuickSearchSwitchClearsTheOtherApplicationNote) {
  driver.launchApp("com.runningwithcrayons.Alfred", "Alfred");
  driver.runUntilIdle();
  open(PreferencesTab::search);
  platform::View& search = pane(PreferencesTab::search);
  const auto note = [&]() -> platform::TextField* {
    std::vector<std::string> texts;
    visibleTexts(search, texts);
    for (const auto& text : texts) {
      if (text.starts_with("Alfred is also running")) return textNamed(search, text);
    }
    return nullptr;
  };
  ASSERT_NE(note(), nullptr);
  inRow<platform::Switch>(search, "Use A Global Shortcut:")->performClick();
  EXPECT_EQ(note(), nullptr);
  EXPECT_FALSE(inRow<ShortcutRecorderView>(search, "Shortcut:")->isEnabled());
  inRow<platform::Switch>(search, "Use A Global Shortcut:")->performClick();
  EXPECT_NE(note(), nullptr);
}

}  // namespace

namespace {

TEST_F(TextExpansionSectionTest, ShowingTheClipboardPaneRepaintsItsPermissionRows) {
  driver.setAccessibilityTrusted(false);
  SettingsDetailController& detail = openSection();
  pane(PreferencesTab::clipboard);
  ASSERT_NE(detail.pastePermLabel.get(), nullptr);
  EXPECT_EQ(detail.pastePermLabel.get()->stringValue(), "Accessibility is off");
  EXPECT_EQ(detail.expansionPermLabel()->stringValue(), "Accessibility is off");
  driver.setAccessibilityTrusted(true);
  driver.setInputMonitoring(platform::InputMonitoring::Access::denied);
  driver.letKeyTapsThroughWithoutAccess(false);
  detail.show(PreferencesTab::general);
  detail.show(PreferencesTab::clipboard);
  EXPECT_EQ(detail.pastePermLabel.get()->stringValue(), "Granted");
  EXPECT_EQ(detail.expansionPermLabel()->stringValue(), "Input Monitoring is off");
}

}  // namespace
