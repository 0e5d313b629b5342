/*
 * Checks the hub's wording and its status item. The text tests are plain tables over free
 * functions: an overflow count or placement status goes in, and an exact sentence, or an empty one
 * when there is nothing to say, comes out. The controller tests need the simulated desktop,
 * because making a hub puts a real status item on it, whose button is then inspected and clicked.
 */
#include "menu-bar/own-icons/DodiRerHubController.h"

#include "app/StatusIconGlyph.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using testsupport::WorldTest;

// Zero and negative counts both give no text, so a caller can show the result without checking the
// count first. Only 1 takes the singular.
TEST(DodiRerHubTextsTest, OverflowSuggestionCountsIconsBehindTheNotch) {
  const struct {
    int count;
    const char* text;
  } cases[] = {
      {-1, ""},
      {0, ""},
      {1, "1 menu-bar icon is hidden behind the notch."},
      {2, "2 menu-bar icons are hidden behind the notch."},
      {12, "12 menu-bar icons are hidden behind the notch."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(overflowSuggestionText(c.count), c.text);
  }
}

// An icon counts as hidden when its middle is at or left of edge plus margin. With edge 800 and
// margin 4 the limit is 804, so 800 and 804 count and 804.5 does not, giving 2. Without a notch
// the count stays 0, even for middles far left of the edge.
TEST(DodiRerHubTextsTest, OverflowCountsMiddlesAtOrLeftOfTheNotchEdgePlusMargin) {
  const struct {
    const char* name;
    std::vector<double> midXs;
    bool notched;
    double edge;
    double margin;
    DodiRerOverflowStatus status;
  } cases[] = {
      {"no notch counts nothing", {10, 20, 900}, false, 1000, 0, {false, 0}},
      {"a notch with nothing given", {}, true, 800, 0, {true, 0}},
      {"exactly on the edge is hidden", {800, 800.5, 900}, true, 800, 0, {true, 1}},
      {"the margin widens the hidden stretch", {800, 804, 804.5}, true, 800, 4, {true, 2}},
      {"all left of the edge", {100, 200, 300}, true, 800, 0, {true, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dodiRerOverflow(c.midXs, c.notched, c.edge, c.margin), c.status);
  }
}

// One name takes "is" and "it", several take "are" and "them", with "and" before the last. Only
// the first letter of the sentence is raised, so "the hub" becomes "The hub" when it leads. The
// accented case needs whole characters handled, since é is two bytes in UTF-8.
TEST(DodiRerHubTextsTest, PlacementSentenceNamesTheBlockingIconsWithAgreement) {
  const struct {
    const char* name;
    HubPlacementStatus status;
    const char* text;
  } cases[] = {
      {"clear", HubPlacementStatus::clear(),
       "All Quorvel icons sit right of the │ - “Hide” will tuck other apps’ icons."},
      {"unreadable", HubPlacementStatus::unreadable(), ""},
      {"one name, capitalised", HubPlacementStatus::blocked({"clipboard"}),
       "Clipboard is left of the │ - ⌘-drag it right so “Hide” works."},
      {"two names", HubPlacementStatus::blocked({"the hub", "Notes"}),
       "The hub and Notes are left of the │ - ⌘-drag them right so “Hide” works."},
      {"three names", HubPlacementStatus::blocked({"Folders", "Apps", "Mail"}),
       "Folders, Apps and Mail are left of the │ - ⌘-drag them right so “Hide” works."},
      {"an accented first letter is capitalised", HubPlacementStatus::blocked({"\u00e9tiquettes", "Mail"}),
       "\u00c9tiquettes and Mail are left of the │ - ⌘-drag them right so “Hide” works."},
      {"a name not starting with a letter stays", HubPlacementStatus::blocked({"‹ control"}),
       "‹ control is left of the │ - ⌘-drag it right so “Hide” works."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hubPlacementStatusText(c.status), c.text);
  }
}

// Order matters because the names are shown in the order given. A default-made status equals
// unreadable, whose text is empty, so nothing is claimed before a first reading.
TEST(DodiRerHubTextsTest, StatusesAreEqualByCaseAndNamesInOrder) {
  EXPECT_EQ(HubPlacementStatus::blocked({"Apps", "Mail"}), HubPlacementStatus::blocked({"Apps", "Mail"}));
  EXPECT_NE(HubPlacementStatus::blocked({"Apps", "Mail"}), HubPlacementStatus::blocked({"Mail", "Apps"}));
  EXPECT_NE(HubPlacementStatus::blocked({"Apps"}), HubPlacementStatus::blocked({"Apps", "Mail"}));
  EXPECT_NE(HubPlacementStatus::clear(), HubPlacementStatus::unreadable());
  EXPECT_EQ(HubPlacementStatus{}, HubPlacementStatus::unreadable());
}

// Gives these tests a fresh simulated desktop and defaults under their own suite name.
class DodiRerHubControllerTest : public WorldTest {};

TEST_F(DodiRerHubControllerTest, TheItemCarriesTheLiveNameGlyphAndTooltip) {
  // Stored before the hub is made, because the generation number ends up in the item's autosave
  // name: 3 gives "Tarnfold.hub.3".
  platform::Defaults::standard().set("Quorvel Status Item Generation Tarnfold.hub", platform::Value(3));
  DodiRerHubController hub;
  ASSERT_NE(hub.statusItem, nullptr);
  EXPECT_EQ(hub.statusItem->autosaveName(), "Tarnfold.hub.3");
  EXPECT_EQ(hub.statusItem->length(), platform::StatusItem::kVariableLength);
  platform::StatusButton* button = hub.statusItem->button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Quorvel");
  // As tall as the folder symbol beside it, or 14 pt when that symbol has no metrics.
  const auto metrics = StatusIconGlyph::referenceMetrics("folder", 15);
  const platform::Icon expected = StatusIconGlyph::hubIcon(metrics ? metrics->inkHeight : 14);
  ASSERT_TRUE(button->image());
  EXPECT_EQ(button->image()->size(), expected.size());
  // A template image is drawn by the system in the bar's own colour, so the glyph stays readable
  // on light and dark bars.
  EXPECT_TRUE(button->image()->isTemplate);
}

// The callback is looked up at click time: the same button that did nothing before the assignment
// runs it afterwards.
TEST_F(DodiRerHubControllerTest, LeftAndRightMouseUpsRunTheClickOnlyOnceItIsSet) {
  DodiRerHubController hub;
  platform::StatusButton* button = hub.statusItem->button();
  ASSERT_NE(button, nullptr);

  // Before the delegate sets a callback, a click does nothing (and does not crash).
  button->performClick(platform::EventType::leftMouseUp);
  button->performClick(platform::EventType::rightMouseUp);

  int clicks = 0;
  hub.onButtonClick = [&clicks] { ++clicks; };
  button->performClick(platform::EventType::leftMouseUp);
  button->performClick(platform::EventType::rightMouseUp);
  EXPECT_EQ(clicks, 2);
  button->performClick(platform::EventType::otherMouseUp);
  EXPECT_EQ(clicks, 2) << "only the left and right buttons act";
}

}  // namespace
