#include "launchers/FolderFavoriteRowView.h"
#include "launchers/FolderFavoritesManager.h"
#include "platform/Button.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/Window.h"
#include "platform/TextField.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/ProcessInfo.h"
#include "tests/support/TestWorld.h"

namespace {

using Paths = std::vector<std::string>;

class FolderFavoritesManagerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The program is in front, as it is while a user works in its settings.
    driver.activateApp(platform::ProcessInfo::processIdentifier());
    sim::ModalAnswers::resetForTesting();
  }
  std::unique_ptr<FolderFavoritesManagerView> editor(Paths favorites) {
    auto view = std::make_unique<FolderFavoritesManagerView>(std::move(favorites), home());
    view->setFrame(platform::Rect::make(0, 0, 480, view->fittingSize().height));
    view->onChange = [this](const Paths& list) { changes.push_back(list); };
    return view;
  }
  static FolderFavoriteRowView& row(FolderFavoritesManagerView& view, int index) {
    auto* row = dynamic_cast<FolderFavoriteRowView*>(view.tableView().viewAtRow(index));
    EXPECT_NE(row, nullptr) << index;
    return *row;
  }
  std::vector<Paths> changes;
};

TEST_F(FolderFavoritesManagerTest, ListHeightFollowsTheCountUpToSixRows) {
  struct Case {
    int count;
    double height;
  };
  for (const Case& each : {Case{0, 30}, Case{1, 30}, Case{6, 180}, Case{7, 180}}) {
    SCOPED_TRACE(each.count);
    Paths favorites;
    for (int i = 0; i < each.count; ++i) favorites.push_back(home() + "/Folder " + std::to_string(i));
    auto view = editor(favorites);
    EXPECT_EQ(view->scrollHeight(), each.height);
    EXPECT_EQ(view->scrollView().frame().height(), each.height);
    EXPECT_EQ(view->tableView().numberOfRows(), each.count);
    EXPECT_EQ(view->emptyLabel().isHidden(), each.count > 0);
    EXPECT_EQ(view->emptyLabel().stringValue(), "No Pinned Folders Yet");
  }
  // The empty label sits in the middle of the one-row list area.
  auto empty = editor({});
  const auto label = empty->emptyLabel().frame();
  const auto list = empty->scrollView().frame();
  EXPECT_NEAR(label.midX(), list.midX(), 0.5);
  EXPECT_NEAR(label.minY() + label.height() / 2, list.minY() + list.height() / 2, 0.5);
  // Seven rows scroll.
  Paths seven;
  for (int i = 0; i < 7; ++i) seven.push_back("/tmp/f" + std::to_string(i));
  auto many = editor(seven);
  EXPECT_GT(many->scrollView().maxScrollOffset(), 0);
}

TEST_F(FolderFavoritesManagerTest, RowsShowNameTildePathAndMoveButtonsByPosition) {
  auto view = editor({home(), home() + "/Projects/Site", "/"});
  EXPECT_EQ(row(*view, 0).nameLabel().stringValue(), "Home");
  EXPECT_EQ(row(*view, 0).pathText(), "~");
  EXPECT_EQ(row(*view, 1).nameLabel().stringValue(), "Site");
  EXPECT_EQ(row(*view, 1).pathText(), "~/Projects/Site");
  EXPECT_EQ(row(*view, 2).nameLabel().stringValue(), "/");
  EXPECT_EQ(row(*view, 2).pathText(), "/");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(row(*view, i).moveUpButton().isEnabled(), i > 0);
    EXPECT_EQ(row(*view, i).moveDownButton().isEnabled(), i < 2);
    EXPECT_TRUE(row(*view, i).removeButton().isEnabled());
    EXPECT_EQ(row(*view, i).removeButton().toolTip(), "Remove From Favorites");
  }
  auto single = editor({home() + "/Only"});
  EXPECT_FALSE(row(*single, 0).moveUpButton().isEnabled());
  EXPECT_FALSE(row(*single, 0).moveDownButton().isEnabled());
  // A path too long for the row is cut in the middle, keeping both ends.
  const std::string cut = FolderFavoriteRowView::middleTruncated("/Volumes/Archive/2024/Clients/Northwind/Reports",
                                                                 platform::Font{11, platform::FontWeight::regular}, 120);
  EXPECT_TRUE(cut.starts_with("/Vol")) << cut;
  EXPECT_TRUE(cut.ends_with("rts")) << cut;
  EXPECT_NE(cut.find("\u2026"), std::string::npos) << cut;
  // The cut falls between whole characters: no accent is torn from its letter.
  std::string accented;
  for (int i = 0; i < 40; ++i) accented += "e\u0301";
  const std::string halves = FolderFavoriteRowView::middleTruncated(accented, platform::Font{11, platform::FontWeight::regular}, 60);
  const std::size_t ellipsis = halves.find("\u2026");
  ASSERT_NE(ellipsis, std::string::npos) << halves;
  for (const std::string& side : {halves.substr(0, ellipsis), halves.substr(ellipsis + std::string("\u2026").size())}) {
    ASSERT_EQ(side.size() % 3, 0u) << halves;
    for (std::size_t at = 0; at < side.size(); at += 3) EXPECT_EQ(side.substr(at, 3), "e\u0301") << halves;
  }
}

TEST_F(FolderFavoritesManagerTest, MovesAndRemovalHandTheNewListOverAtOnce) {
  const std::string a = home() + "/A", b = home() + "/B", c = home() + "/C";
  auto view = editor({a, b, c});
  row(*view, 0).moveDownButton().performClick();
  EXPECT_EQ(view->favorites(), (Paths{b, a, c}));
  row(*view, 2).moveUpButton().performClick();
  EXPECT_EQ(view->favorites(), (Paths{b, c, a}));
  row(*view, 1).removeButton().performClick();
  EXPECT_EQ(view->favorites(), (Paths{b, a}));
  EXPECT_EQ(changes, (std::vector<Paths>{{b, a, c}, {b, c, a}, {b, a}}));
  EXPECT_EQ(view->tableView().numberOfRows(), 2);
  EXPECT_FALSE(row(*view, 1).moveDownButton().isEnabled());
}

TEST_F(FolderFavoritesManagerTest, ARowCallbackFindsItsPathAgainAndDoesNothingWhenItIsGone) {
  const std::string a = home() + "/A", b = home() + "/B", c = home() + "/C";
  auto view = editor({a, b, c});
  // Callbacks kept from an older build of the rows.
  const auto staleRemoveB = row(*view, 1).onRemove;
  const auto staleUpC = row(*view, 2).onMoveUp;
  row(*view, 0).removeButton().performClick();  // C moves to row 1
  staleUpC();                                   // still moves C, now from row 1
  EXPECT_EQ(view->favorites(), (Paths{c, b}));
  staleRemoveB();
  EXPECT_EQ(view->favorites(), (Paths{c}));
  changes.clear();
  staleRemoveB();  // B is gone: nothing happens, nothing is handed over
  EXPECT_EQ(view->favorites(), (Paths{c}));
  EXPECT_TRUE(changes.empty());
  // The editor gone, a callback does nothing.
  const auto orphan = row(*view, 0).onRemove;
  view.reset();
  orphan();
  EXPECT_TRUE(changes.empty());
}

TEST_F(FolderFavoritesManagerTest, AddingAsksForOneFolderAndLeavesAPinnedOneAsItWas) {
  const std::string docs = home() + "/Documents";
  auto view = editor({docs + "/"});
  sim::ModalAnswers::queueOpenPanelAnswer(docs);
  view->addButton().performClick();
  ASSERT_EQ(sim::ModalAnswers::shownOpenPanels().size(), 1u);
  const auto& panel = sim::ModalAnswers::shownOpenPanels()[0];
  EXPECT_TRUE(panel.canChooseDirectories);
  EXPECT_FALSE(panel.canChooseFiles);
  EXPECT_FALSE(panel.allowsMultipleSelection);
  EXPECT_EQ(panel.prompt, "Pin");
  EXPECT_EQ(panel.message, "Choose a folder to pin to your Folders menu.");
  // Already pinned (stored with a final "/"): unchanged, but still handed over.
  EXPECT_EQ(view->favorites(), (Paths{docs + "/"}));
  EXPECT_EQ(changes, (std::vector<Paths>{{docs + "/"}}));

  sim::ModalAnswers::queueOpenPanelAnswer(home() + "/Music/../Pictures");
  view->addTapped();
  EXPECT_EQ(view->favorites(), (Paths{docs + "/", home() + "/Pictures"}));
  EXPECT_EQ(view->scrollHeight(), 60);

  changes.clear();
  view->addTapped();  // cancelled
  EXPECT_EQ(view->favorites().size(), 2u);
  EXPECT_TRUE(changes.empty());
}

TEST_F(FolderFavoritesManagerTest, ClicksOnARowButtonReachTheButtonAndOthersTheTable) {
  const std::string a = home() + "/A", b = home() + "/B";
  platform::Panel panel(platform::Rect::make(0, 500, 480, 200), platform::WindowStyle::borderless);
  auto& view = panel.contentView()->addSubview(editor({a, b}));
  panel.orderFront();
  const auto globalCentre = [](const platform::View& target) {
    const platform::Rect onScreen = target.convertToScreen(target.bounds());
    return platform::Point{onScreen.midX(), platform::Screens::all().front().frame.height() - onScreen.midY()};
  };
  driver.postClick(globalCentre(row(view, 0).nameLabel()));
  EXPECT_EQ(view.tableView().selectedRow(), 0);
  EXPECT_TRUE(changes.empty());
  driver.postClick(globalCentre(row(view, 0).moveUpButton()));  // disabled: the table's click
  EXPECT_TRUE(changes.empty());
  driver.postClick(globalCentre(row(view, 0).removeButton()));
  EXPECT_EQ(view.favorites(), (Paths{b}));
  EXPECT_EQ(changes, (std::vector<Paths>{{b}}));
}

}  // namespace
