#include "app/PanelSolidBase.h"
#include "launchers/AppCheckCellView.h"
#include "launchers/AppFolderStore.h"
#include "launchers/FolderAppearance.h"
#include "launchers/FolderListCellView.h"
#include "launchers/FolderManagerLogic.h"
#include "launchers/FolderManagerViewController.h"
#include "platform/Alert.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/ColorPanel.h"
#include "platform/ColorWell.h"
#include "platform/Event.h"
#include "platform/GridView.h"
#include "platform/ImageView.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLocations.h"
#include "platform/Popover.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/SearchField.h"
#include "platform/SegmentedControl.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/ViewController.h"
#include "platform/VisualEffectView.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/ProcessInfo.h"
#include "tests/support/InkColour.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Names = std::vector<std::string>;

class FolderManagerViewControllerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The program is in front, as it is while a user works in its settings.
    driver.activateApp(platform::ProcessInfo::processIdentifier());
    sim::ModalAnswers::resetForTesting();
    install("/Applications", "Safari", "com.apple.Safari", "public.app-category.productivity");
    install("/Applications", "Keynote", "com.apple.iWork.Keynote", "public.app-category.productivity");
    install("/Applications", "Pixel Forge", "com.example.pixelforge", "public.app-category.graphics-design");
    install("/System/Applications", "Music", "com.apple.Music", "public.app-category.music");
    install("/System/Applications", "Chess", "com.apple.Chess", "public.app-category.board-games");
    install("/System/Applications", "Solitaire", "com.example.solitaire", "public.app-category.card-games");
    install("/System/Applications", "Plain", "com.example.plain", std::nullopt);
    store = std::make_unique<AppFolderStore>(storePath());
  }
  void TearDown() override {
    pane.reset();
    platform::SymbolCatalogue::resetForTesting();
    WorldTest::TearDown();
  }
  void install(const std::string& folder, const std::string& name, const std::string& id, std::optional<std::string> category) {
    ASSERT_TRUE(driver.installApplication(folder, name, id, std::move(category)).has_value()) << name;
  }
  std::string storePath() const { return platform::Paths::join(platform::Paths::dataFolder(), "app_folders.json"); }
  FolderManagerViewController& open() {
    pane = std::make_unique<FolderManagerViewController>(*store);
    pane->loadViewIfNeeded();
    pane->applyEnabled();
    return *pane;
  }
  void select(int row) { pane->folderTable().selectRow(row); }
  AppCheckCellView& appCell(const std::string& name) {
    const auto& shown = pane->filtered();
    const auto at = std::ranges::find(shown, name, &InstalledApp::name);
    EXPECT_NE(at, shown.end()) << name;
    auto* cell = dynamic_cast<AppCheckCellView*>(pane->appTable().viewAtRow(static_cast<int>(at - shown.begin())));
    EXPECT_NE(cell, nullptr) << name;
    return *cell;
  }
  Names folderNames() const {
    Names names;
    for (const auto& folder : store->folders()) names.push_back(folder.name);
    return names;
  }
  Names shownNames() const {
    Names names;
    for (const auto& app : pane->filtered()) names.push_back(app.name);
    return names;
  }
  std::vector<platform::Alert>& alerts() { return driver.desktop().shownAlerts(); }
  std::string saved() const { return readFile(storePath()); }

  std::unique_ptr<AppFolderStore> store;
  std::unique_ptr<FolderManagerViewController> pane;
};

TEST_F(FolderManagerViewControllerTest, FolderButtonsFollowTheSelectionAndItsPosition) {
  struct Case {
    int folders;
    int selected;
    bool edit, up, down;
  };
  const Case cases[] = {
      {1, 0, true, false, false},  {3, 0, true, false, true}, {3, 1, true, true, true},
      {3, 2, true, true, false},   {3, -1, false, false, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::to_string(each.folders) + " folders, row " + std::to_string(each.selected));
    pane.reset();
    store = std::make_unique<AppFolderStore>(storePath() + std::to_string(each.folders) + std::to_string(each.selected));
    for (int i = 0; i < each.folders; ++i) store->createFolder("F" + std::to_string(i));
    open();
    select(each.selected);
    EXPECT_EQ(pane->deleteButton().isEnabled(), each.edit);
    EXPECT_EQ(pane->renameButton().isEnabled(), each.edit);
    EXPECT_EQ(pane->upButton().isEnabled(), each.up);
    EXPECT_EQ(pane->downButton().isEnabled(), each.down);
    EXPECT_TRUE(pane->addButton().isEnabled());
    EXPECT_TRUE(pane->autoOrganizeButton().isEnabled());
    EXPECT_EQ(pane->colorWell().isEnabled(), each.edit);
    EXPECT_EQ(pane->glyphButton().isEnabled(), each.edit);
    EXPECT_EQ(appCell("Safari").check().isEnabled(), each.edit);
    EXPECT_EQ(pane->appsHeader().stringValue(), each.edit ? "Apps in \u201CF" + std::to_string(each.selected) + "\u201D"
                                                          : "Apps - select a folder");
  }
  EXPECT_EQ(pane->upButton().toolTip(), "Move up");
  EXPECT_EQ(pane->downButton().toolTip(), "Move down");
}

TEST_F(FolderManagerViewControllerTest, SearchMatchesNamesOnlyCaseIgnoredAndBlankShowsEverything) {
  open();
  ASSERT_EQ(pane->installed().size(), 7u);
  struct Case {
    const char* text;
    Names shown;
  };
  const Case cases[] = {
      {"   ", {"Chess", "Keynote", "Music", "Pixel Forge", "Plain", "Safari", "Solitaire"}},
      {"SAF", {"Safari"}},
      {"  forge\n", {"Pixel Forge"}},
      {"com.apple", {}},       // identities are not searched
      {"productivity", {}},    // nor categories
      {"i", {"Pixel Forge", "Plain", "Safari", "Solitaire", "Music"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.text);
    pane->searchField().setStringValue(each.text);
    pane->searchChanged();
    Names expected = each.shown;
    Names shown = shownNames();
    std::ranges::sort(expected);
    std::ranges::sort(shown);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(pane->appTable().numberOfRows(), static_cast<int>(each.shown.size()));
  }
  EXPECT_TRUE(FolderManagerLogic::nameContains("Caf\u00C9 Noir", "caf\u00E9"));
  EXPECT_EQ(pane->searchField().placeholderString(), "Search Apps");
}

TEST_F(FolderManagerViewControllerTest, TicksFileIntoTheSelectedFolderDecidingFromTheStore) {
  const auto work = store->createFolder("Work");
  store->createFolder("Play");
  open();
  // Without a selection the boxes are off and do nothing.
  EXPECT_FALSE(appCell("Safari").check().isEnabled());
  appCell("Safari").onToggle();
  EXPECT_TRUE(store->folder(work)->members.empty());

  select(0);
  appCell("Safari").check().performClick();
  EXPECT_EQ(store->folder(work)->members, (Names{"com.apple.Safari"}));
  EXPECT_NE(saved().find("com.apple.Safari"), std::string::npos);
  // A box left stale (showing off) still removes what the store holds.
  appCell("Safari").check().setState(platform::ControlState::off);
  appCell("Safari").onToggle();
  EXPECT_TRUE(store->folder(work)->members.empty());

  store->addMember("com.apple.Music", work);
  select(1);
  EXPECT_EQ(appCell("Music").check().state(), platform::ControlState::off);
  select(0);
  EXPECT_EQ(appCell("Music").check().state(), platform::ControlState::on);
}

TEST_F(FolderManagerViewControllerTest, ClicksTickWithoutChangingTheFolderSelectionAndTypingSearchesAfterAPause) {
  const auto work = store->createFolder("Work");
  open();
  select(0);
  platform::Window window(platform::Rect::make(0, 100, 720, 700), platform::WindowStyle::titled);
  pane->view().setFrameSize(platform::Size{720, 700});
  window.setContentView(pane->takeViewForHosting());
  window.makeKeyAndOrderFront();
  const auto globalCentre = [](const platform::View& target) {
    const platform::Rect onScreen = target.convertToScreen(target.bounds());
    return platform::Point{onScreen.midX(), platform::Screens::all().front().frame.height() - onScreen.midY()};
  };
  driver.postClick(globalCentre(appCell("Safari").check()));
  EXPECT_EQ(store->folder(work)->members, (Names{"com.apple.Safari"}));
  EXPECT_EQ(pane->folderTable().selectedRow(), 0);
  EXPECT_EQ(pane->appTable().selectedRow(), -1);

  // Typing searches once it pauses, not at every key: the search field's own pause.
  driver.postClick(globalCentre(pane->searchField()));
  for (const char* key : {"s", "a", "f"}) driver.postKey(0, key);
  EXPECT_EQ(pane->searchField().stringValue(), "saf");
  EXPECT_EQ(pane->filtered().size(), 7u);
  driver.advance(platform::SearchField::kTypingPause - 0.01);
  EXPECT_EQ(pane->filtered().size(), 7u);
  driver.advance(0.01);
  EXPECT_EQ(shownNames(), (Names{"Safari"}));
}

TEST_F(FolderManagerViewControllerTest, ColourAndGlyphRules) {
  const auto plain = store->createFolder("Plain");
  const auto tinted = store->createFolder("Tinted");
  store->setAppearance(tinted, std::nullopt, "#FF3B30");
  open();
  const std::string accent = *folderHexString(platform::Appearance::accentColor());

  select(0);
  EXPECT_EQ(pane->glyphButton().title(), "Glyph\u2026");
  EXPECT_FALSE(pane->resetAppearanceButton().isEnabled());
  EXPECT_EQ(folderHexString(pane->colorWell().color()), accent);
  // A colour on a folder without a glyph brings "folder.fill" with it. Picked in the colour
  // panel the well opens, which keeps serving the well after the pane refreshes.
  pane->colorWell().mouseDown(platform::Event{});
  platform::ColorPanel::shared().pick(platform::Color::rgb(0x34, 0xC7, 0x59));
  EXPECT_EQ(store->folder(plain)->glyph, "folder.fill");
  EXPECT_EQ(store->folder(plain)->colorHex, "#34C759");
  EXPECT_TRUE(pane->resetAppearanceButton().isEnabled());
  EXPECT_TRUE(pane->colorWell().isActive());
  // A colour with no sRGB value changes nothing.
  pane->colorWell().takeColorFromPanel(platform::Color{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1});
  EXPECT_EQ(store->folder(plain)->colorHex, "#34C759");
  pane->resetAppearance();
  EXPECT_EQ(store->folder(plain)->glyph, std::nullopt);
  EXPECT_EQ(store->folder(plain)->colorHex, std::nullopt);
  EXPECT_EQ(pane->previewView().image(), std::nullopt);

  // A glyph on a folder without a colour takes the well's, the accent colour.
  pane->showGlyphPicker();
  ASSERT_NE(pane->glyphPopover(), nullptr);
  platform::View star;
  star.setIdentifier("star.fill");
  pane->glyphPicked(star);
  EXPECT_EQ(store->folder(plain)->glyph, "star.fill");
  EXPECT_EQ(store->folder(plain)->colorHex, accent);
  EXPECT_EQ(pane->glyphPopover(), nullptr);
  EXPECT_EQ(pane->glyphButton().title(), "");
  EXPECT_EQ(pane->glyphButton().accessibilityLabel(), "star.fill");
  EXPECT_NE(pane->previewView().image(), std::nullopt);

  // A folder with a colour keeps it when it gets a glyph; a glyph the system lacks shows the title.
  select(1);
  EXPECT_EQ(folderHexString(pane->colorWell().color()), "#FF3B30");
  platform::SymbolCatalogue::hideForTesting("heart.fill");
  platform::View heart;
  heart.setIdentifier("heart.fill");
  pane->glyphPicked(heart);
  EXPECT_EQ(store->folder(tinted)->colorHex, "#FF3B30");
  EXPECT_EQ(store->folder(tinted)->glyph, "heart.fill");
  EXPECT_EQ(pane->glyphButton().title(), "Glyph\u2026");
  // A sender without an identifier files nothing.
  platform::View nameless;
  pane->glyphPicked(nameless);
  EXPECT_EQ(store->folder(tinted)->glyph, "heart.fill");
}

TEST_F(FolderManagerViewControllerTest, GlyphPickerOffersEveryChoiceInRowsOfSeven) {
  store->createFolder("One");
  open();
  pane->showGlyphPicker();
  EXPECT_EQ(pane->glyphPopover(), nullptr) << "nothing without a selection";
  select(0);
  pane->showGlyphPicker();
  platform::Popover* popover = pane->glyphPopover();
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(popover->isShown());
  EXPECT_EQ(popover->behavior(), platform::PopoverBehavior::transient);
  EXPECT_EQ(popover->contentSize(), (platform::Size{258, 224}));
  platform::View& effect = popover->contentViewController()->view();
  ASSERT_NE(dynamic_cast<platform::VisualEffectView*>(&effect), nullptr);
  EXPECT_NE(dynamic_cast<PanelSolidBase*>(effect.subviews().front().get()), nullptr);
  platform::GridView* grid = nullptr;
  for (const auto& sub : effect.subviews()) {
    if (auto* found = dynamic_cast<platform::GridView*>(sub.get())) grid = found;
  }
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->numberOfRows(), 6);
  EXPECT_EQ(grid->numberOfColumns(), 7);
  EXPECT_EQ(grid->frame(), platform::Rect::make(10, 10, 238, 204));
  auto* last = dynamic_cast<platform::Button*>(grid->cellAt(5, 6));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->identifier(), folderGlyphChoices().back());
  EXPECT_EQ(last->frame().size, (platform::Size{30, 30}));
  EXPECT_EQ(grid->cellAt(1, 0)->frame().origin, (platform::Point{0, 34}));

  // A second opening builds a new picker; a click in it files the glyph and closes it.
  pane->showGlyphPicker();
  ASSERT_NE(pane->glyphPopover(), popover);
  popover = pane->glyphPopover();
  grid = nullptr;
  for (const auto& sub : popover->contentViewController()->view().subviews()) {
    if (auto* found = dynamic_cast<platform::GridView*>(sub.get())) grid = found;
  }
  ASSERT_NE(grid, nullptr);
  dynamic_cast<platform::Button*>(grid->cellAt(0, 1))->performClick();
  EXPECT_EQ(store->folders()[0].glyph, folderGlyphChoices()[1]);
  EXPECT_EQ(pane->glyphPopover(), nullptr);
  driver.advance(0);
}

TEST_F(FolderManagerViewControllerTest, ApplyToAllNeedsACustomisedFolderAndAnotherOne) {
  const auto only = store->createFolder("Only");
  store->setAppearance(only, "star.fill", "#FF3B30");
  open();
  select(0);
  EXPECT_FALSE(pane->applyAllButton().isEnabled()) << "a single folder";
  EXPECT_TRUE(pane->resetAppearanceButton().isEnabled());

  const auto other = store->createFolder("Other");
  pane->folderTable().reloadData();
  select(1);
  EXPECT_FALSE(pane->applyAllButton().isEnabled()) << "the selected folder is plain";
  pane->applyToAll();
  EXPECT_EQ(store->folder(only)->glyph, "star.fill");
  select(0);
  EXPECT_TRUE(pane->applyAllButton().isEnabled());
  pane->applyAllButton().performClick();
  EXPECT_EQ(store->folder(other)->glyph, "star.fill");
  EXPECT_EQ(store->folder(other)->colorHex, "#FF3B30");
  EXPECT_TRUE(alerts().empty()) << "no confirmation";
}

TEST_F(FolderManagerViewControllerTest, NamesAreTrimmedAndBlankOnesCancel) {
  open();
  sim::ModalAnswers::queueAlertFieldText("   ");
  pane->addButton().performClick();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].messageText, "New Folder");
  EXPECT_EQ(alerts()[0].informativeText, "Name this folder.");
  EXPECT_EQ(alerts()[0].buttons, (Names{"Save", "Cancel"}));
  EXPECT_EQ(alerts()[0].accessoryView->frame().size, (platform::Size{240, 24}));
  EXPECT_TRUE(store->folders().empty());

  store->createFolder("First");
  pane->folderTable().reloadData();
  sim::ModalAnswers::queueAlertFieldText("  Dev \n");
  pane->addFolder();
  EXPECT_EQ(folderNames(), (Names{"First", "Dev"}));
  EXPECT_EQ(pane->folderTable().selectedRow(), 1);
  EXPECT_EQ(pane->appsHeader().stringValue(), "Apps in \u201C" "Dev" "\u201D");

  sim::ModalAnswers::queueAlertFieldText("Tools");
  driver.desktop().queueAlertAnswer(1);  // Cancel
  pane->addFolder();
  EXPECT_EQ(folderNames(), (Names{"First", "Dev"}));

  // Renaming: the current name is offered; blank cancels; a name sticks and the row stays.
  sim::ModalAnswers::queueAlertFieldText(" \t ");
  pane->renameFolder();
  EXPECT_EQ(alerts().back().messageText, "Rename Folder");
  EXPECT_EQ(alerts().back().informativeText, "New name for \u201C" "Dev" "\u201D.");
  EXPECT_EQ(folderNames(), (Names{"First", "Dev"}));
  const auto* field = dynamic_cast<platform::TextField*>(alerts().back().accessoryView.get());
  ASSERT_NE(field, nullptr);
  sim::ModalAnswers::queueAlertFieldText("Code");
  pane->renameFolder();
  EXPECT_EQ(folderNames(), (Names{"First", "Code"}));
  EXPECT_EQ(pane->folderTable().selectedRow(), 1);

  // Deleting asks first.
  driver.desktop().queueAlertAnswer(1);
  pane->deleteFolder();
  EXPECT_EQ(alerts().back().messageText, "Delete the folder \u201C" "Code" "\u201D?");
  EXPECT_EQ(alerts().back().informativeText, "The apps stay installed - only this folder grouping is removed.");
  EXPECT_EQ(folderNames(), (Names{"First", "Code"}));
  pane->deleteFolder();
  EXPECT_EQ(folderNames(), (Names{"First"}));
}

TEST_F(FolderManagerViewControllerTest, MovesKeepTheFolderSelected) {
  for (const char* name : {"A", "B", "C"}) store->createFolder(name);
  open();
  select(0);
  pane->downButton().performClick();
  EXPECT_EQ(folderNames(), (Names{"B", "A", "C"}));
  EXPECT_EQ(pane->folderTable().selectedRow(), 1);
  pane->moveFolderDown();
  EXPECT_EQ(folderNames(), (Names{"B", "C", "A"}));
  EXPECT_EQ(pane->folderTable().selectedRow(), 2);
  EXPECT_FALSE(pane->downButton().isEnabled());
  pane->moveFolderDown();  // past the end: nothing
  EXPECT_EQ(folderNames(), (Names{"B", "C", "A"}));
  pane->upButton().performClick();
  EXPECT_EQ(folderNames(), (Names{"B", "A", "C"}));
}

TEST_F(FolderManagerViewControllerTest, AutoOrganizeProposesFromCategoriesAndFillsASameNamedFolder) {
  const auto existing = store->createFolder("Productivity");
  store->addMember("com.example.other", existing);
  // Strange bundles are listed but never proposed: one without its information file, one
  // whose category is not a string.
  ASSERT_TRUE(platform::Files::createFolders(platform::SystemLocations::path("/Applications/Broken.app/Contents"), 0755).has_value());
  const std::string odd = platform::SystemLocations::path("/Applications/Odd.app/Contents");
  ASSERT_TRUE(platform::Files::createFolders(odd, 0755).has_value());
  ASSERT_TRUE(platform::Files::writeAtomically(odd + "/Info.plist",
                                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                               "<key>CFBundleIdentifier</key><string>com.example.odd</string>"
                                               "<key>LSApplicationCategoryType</key><integer>7</integer></dict></plist>",
                                               0644)
                  .has_value());
  open();
  EXPECT_EQ(pane->installed().size(), 9u);
  driver.desktop().queueAlertAnswer(1);  // Cancel
  pane->autoOrganize();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].messageText, "Create 2 folders?");
  EXPECT_EQ(alerts()[0].informativeText,
            "These groups will be added from your apps' categories. Your existing folders are left untouched.\n\n"
            "\u2022  Games  (2)\n\u2022  Productivity  (2)");
  EXPECT_EQ(alerts()[0].buttons, (Names{"Create Folders", "Cancel"}));
  EXPECT_EQ(folderNames(), (Names{"Productivity"}));

  pane->autoOrganizeButton().performClick();
  EXPECT_EQ(folderNames(), (Names{"Productivity", "Games"}));
  EXPECT_EQ(store->folders()[0].members, (Names{"com.example.other", "com.apple.iWork.Keynote", "com.apple.Safari"}));
  EXPECT_EQ(store->folders()[1].members.size(), 2u);
  EXPECT_EQ(pane->folderTable().numberOfRows(), 2);

  // Everything categorised is filed now.
  pane->autoOrganize();
  EXPECT_EQ(alerts().back().messageText, "Nothing to auto-organize");
  EXPECT_EQ(alerts().back().informativeText, "Your apps either don't declare a category or are already filed into folders.");
  EXPECT_EQ(alerts().back().buttons, (Names{"OK"}));
  EXPECT_EQ(folderNames(), (Names{"Productivity", "Games"}));
  EXPECT_EQ(FolderManagerLogic::autoOrganizeMessage(1), "Create 1 folder?");
}

TEST_F(FolderManagerViewControllerTest, PlacementFollowsTheStoreBothWays) {
  store->setPlacement(FolderPlacement::bottom);
  open();
  EXPECT_EQ(pane->placement().selectedSegment(), 1);
  EXPECT_EQ(pane->placement().label(2), "Alphabetical");
  pane->placement().performClick(2);
  EXPECT_EQ(store->placement(), FolderPlacement::alpha);
  EXPECT_NE(saved().find("\"alpha\""), std::string::npos);
  pane->placement().setSelectedSegment(-1);
  pane->placementChanged();
  EXPECT_EQ(store->placement(), FolderPlacement::alpha);
}

TEST_F(FolderManagerViewControllerTest, DisablingDimsThePaneAndTurnsEveryControlOff) {
  store->createFolder("A");
  store->createFolder("B");
  open();
  select(0);
  pane->isEnabled = false;
  pane->applyEnabled();
  EXPECT_DOUBLE_EQ(pane->view().alphaValue(), 0.45);
  for (platform::Button* button : {&pane->addButton(), &pane->deleteButton(), &pane->renameButton(), &pane->upButton(),
                                   &pane->downButton(), &pane->autoOrganizeButton(), &pane->glyphButton(),
                                   &pane->applyAllButton(), &pane->resetAppearanceButton()}) {
    EXPECT_FALSE(button->isEnabled()) << button->toolTip() << button->title();
  }
  EXPECT_FALSE(pane->searchField().isEnabled());
  EXPECT_FALSE(pane->colorWell().isEnabled());
  EXPECT_FALSE(pane->placement().isEnabled());
  EXPECT_EQ(pane->view().hitTest(platform::Point{20, 60}), nullptr);

  pane->isEnabled = true;
  pane->applyEnabled();
  EXPECT_DOUBLE_EQ(pane->view().alphaValue(), 1.0);
  EXPECT_FALSE(pane->upButton().isEnabled()) << "selection rules apply again";
  EXPECT_TRUE(pane->downButton().isEnabled());
  EXPECT_FALSE(pane->resetAppearanceButton().isEnabled());
}

TEST_F(FolderManagerViewControllerTest, FolderRowsShowTheFolderPicture) {
  const auto plain = store->createFolder("Plain");
  const auto tinted = store->createFolder("Tinted");
  store->setAppearance(tinted, std::nullopt, "not a colour");
  open();
  auto* cell = dynamic_cast<FolderListCellView*>(pane->folderTable().viewAtRow(1));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->label().stringValue(), "Tinted");
  ASSERT_TRUE(cell->iconView().image().has_value());
  EXPECT_EQ(cell->iconView().image()->size(), (platform::Size{20, 20}));
  const auto system = FolderManagerViewController::folderRowIcon(*store->folder(plain));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->size(), (platform::Size{20, 20}));
  EXPECT_NE(cell->iconView().image()->image, system) << "an unreadable colour still tints the folder glyph";
  EXPECT_GE(pane->view().frame().width(), 600);
}

TEST_F(FolderManagerViewControllerTest, AGlyphInTheAccentColourFollowsAnAccentPickedWhileItShows) {
  const auto starred = store->createFolder("Starred");
  store->setAppearance(starred, "star.fill", std::nullopt);
  open();
  select(0);
  auto* row = dynamic_cast<FolderListCellView*>(pane->folderTable().viewAtRow(0));
  ASSERT_NE(row, nullptr);
  const auto preview = [&] { return testsupport::inkOf(*pane->previewView().renderToImage(2)); };
  const auto rowIcon = [&] { return testsupport::inkOf(*row->iconView().renderToImage(2)); };
  EXPECT_TRUE(testsupport::sameInk(preview(), platform::Appearance::accentColor()));
  EXPECT_TRUE(testsupport::sameInk(rowIcon(), platform::Appearance::accentColor()));

  // The user picks another accent in the system's settings; the pane is not rebuilt.
  const platform::Color purple = platform::Color::rgb(175, 82, 222);
  driver.setAccentColor(purple);
  EXPECT_TRUE(testsupport::sameInk(preview(), purple));
  EXPECT_TRUE(testsupport::sameInk(rowIcon(), purple));
}

}  // namespace
