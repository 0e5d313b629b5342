/*
 * Drives the anchor broadcast through publish, noteOpened, clear and begin, then reads back what
 * reached the simulated distributed notification centre. What is sent merges two shared sets, the
 * last published one and the places noted for opened items, and a post goes out when that merged
 * payload changes or a request arrives. The broadcast's state sits at namespace level and outlasts
 * a test, so the fixture resets it first. Incoming notices are covered twice: as a table of
 * parses, and from post to callback. Delivery waits until the driver runs, so tests that listen
 * must call runUntilIdle before they check.
 */
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "platform/NotificationCenter.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

namespace Broadcast = DodiRerAnchorBroadcast;
using platform::DistributedCenter;
using platform::Notification;
using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

class AnchorBroadcastTest : public testsupport::WorldTest {
 protected:
  // Without this reset, a set left by an earlier test would count as already published and the
  // exact post counts below would shift.
  void SetUp() override {
    WorldTest::SetUp();
    Broadcast::resetForTesting();
  }

  // The anchor sets we posted, in order.
  std::vector<Broadcast::AnchorSet> posted() const {
    // Rebuilds each posted set from its notification, so that a test can compare it with the map
    // it published.
    std::vector<Broadcast::AnchorSet> out;
    for (const auto& note : DistributedCenter::shared().postedForTesting()) {
      // The requests and glyph notices that tests post go through the same centre; skipping other
      // names keeps the counts to anchor sets.
      if (note.name != Broadcast::changed) continue;
      Broadcast::AnchorSet set;
      for (const auto& [key, value] : note.userInfo) {
        // Relies on each entry being a list of numbers. A key is created only when its first
        // number is added, so an entry with an empty list would not show up in the result.
        for (const auto& number : *value.as<ValueArray>()) set[key].push_back(*number.doubleValue());
      }
      out.push_back(std::move(set));
    }
    return out;
  }
};

// Follows both sets through one item. The count goes 1 after the first set, 2 when the empty set
// withdraws it, 3 when the opened place of A stands alone.
TEST_F(AnchorBroadcastTest, PublishesChangesOnlyAndLaysTheLastSetOverOpenedItems) {
  const Broadcast::AnchorSet drawn{{"A", {10, 0, 22, 24}}, {"B", {40, 0, 18, 24}}};
  Broadcast::publish(drawn);
  Broadcast::publish(drawn);
  EXPECT_EQ(posted(), std::vector<Broadcast::AnchorSet>{drawn});

  // An item the last set already holds is not noted.
  Broadcast::noteOpened("A", platform::Rect::make(900, 0, 30, 24));
  EXPECT_TRUE(Broadcast::openedFrom().empty());
  EXPECT_EQ(posted().size(), 1u);

  // With the last set emptied, A is no longer held there, so the same noteOpened call that was
  // ignored above now counts.
  Broadcast::publish({});
  Broadcast::noteOpened("A", platform::Rect::make(900, 0, 30, 24));
  Broadcast::noteOpened("A", platform::Rect::make(900, 0, 30, 24));  // the same place again: nothing
  EXPECT_EQ(posted().back(), (Broadcast::AnchorSet{{"A", {900, 0, 30, 24}}}));
  EXPECT_EQ(posted().size(), 3u);

  // Both hold A: the last published place wins.
  Broadcast::publish(drawn);
  EXPECT_EQ(posted().back(), drawn);
  // The opened place at 900 is still noted at this point, yet the payload gives A at 10: published
  // entries are laid over opened ones.
  EXPECT_EQ(Broadcast::payload(), drawn);
}

// Checks the form other processes see: no object, and under each key a list of x, y, width and
// height. The fraction in 10.5 must survive the trip.
TEST_F(AnchorBroadcastTest, OurOwnPostComesBackAsListsOfNumbers) {
  std::optional<Notification> heard;
  DistributedCenter::shared().addObserver(Broadcast::changed, [&](const Notification& note) { heard = note; });
  Broadcast::publish({{"A", {10.5, 0, 22, 24}}});
  driver.runUntilIdle();
  ASSERT_TRUE(heard.has_value());
  EXPECT_TRUE(heard->object.empty());
  EXPECT_EQ(heard->userInfo, (ValueDictionary{{"A", ValueArray{Value(10.5), Value(0.0), Value(22.0), Value(24.0)}}}));
}

// An empty post tells listeners to drop what they hold, so it is sent only when the payload was
// not already empty.
TEST_F(AnchorBroadcastTest, ClearPostsAnEmptySetOnlyWhenThereWasSomethingToForget) {
  Broadcast::clear();
  EXPECT_TRUE(posted().empty());

  // An opened item alone makes the payload non-empty, so the clear further down has something to
  // withdraw although no set was ever published.
  Broadcast::noteOpened("C", platform::Rect::make(900, 0, 30, 24));
  Broadcast::publish({});  // `last` was already empty: nothing
  ASSERT_EQ(posted().size(), 1u);
  Broadcast::clear();
  ASSERT_EQ(posted().size(), 2u);
  EXPECT_TRUE(posted().back().empty());
  EXPECT_TRUE(Broadcast::openedFrom().empty());

  Broadcast::publish({{"A", {1, 2, 3, 4}}});
  Broadcast::clear();
  // Two more posts than before: one for the set with A, one for its withdrawal.
  EXPECT_EQ(posted().size(), 4u);
  EXPECT_TRUE(posted().back().empty());
}

// Offers ten names more than the limit, and the size must stop exactly at the limit.
TEST_F(AnchorBroadcastTest, OpenedItemsAreBounded) {
  for (std::size_t i = 0; i < Broadcast::kMaxOpenedFrom + 10; ++i) {
    Broadcast::noteOpened("item" + std::to_string(i), platform::Rect::make(900, 0, 30, 24));
  }
  EXPECT_EQ(Broadcast::openedFrom().size(), Broadcast::kMaxOpenedFrom);
  // A kept item still moves.
  Broadcast::noteOpened("item0", platform::Rect::make(800, 0, 30, 24));
  EXPECT_EQ(Broadcast::openedFrom().at("item0"), (std::vector<double>{800, 0, 30, 24}));
}

// A newly started listener asks for the current places, so a request is answered even when the
// payload is empty and unchanged, unlike publish and clear, which stay silent then.
TEST_F(AnchorBroadcastTest, AnswersEveryRequestFromAnyProcessEvenWithNothingToSay) {
  Broadcast::begin();
  Broadcast::begin();  // installs once: one answer per request
  auto& center = DistributedCenter::shared();
  center.post(Notification{Broadcast::request, "com.example.other", {}});
  driver.runUntilIdle();
  ASSERT_EQ(posted().size(), 1u);
  EXPECT_TRUE(posted().back().empty());

  Broadcast::noteOpened("A", platform::Rect::make(900, 0, 30, 24));
  // A request carrying places of its own changes nothing we send.
  center.post(Notification{Broadcast::request, "", {{"A", ValueArray{Value(1.0), Value(2.0), Value(3.0), Value(4.0)}}}});
  driver.runUntilIdle();
  // One answer to the first request, one post for the opened item, one answer to the second
  // request.
  ASSERT_EQ(posted().size(), 3u);
  EXPECT_EQ(posted().back(), (Broadcast::AnchorSet{{"A", {900, 0, 30, 24}}}));
}

// One notice as received and the parse expected of it; no value in `expected` means the notice is
// dropped.
struct GlyphCase {
  const char* name;
  std::string object;
  ValueDictionary userInfo;
  std::optional<Broadcast::GlyphNotice> expected;
};

// GoogleTest finds this by argument type and prints the row's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

class GlyphNotices : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphNotices, ParseAsTheSenderMeant) {
  const GlyphCase& c = GetParam();
  EXPECT_EQ(Broadcast::parseGlyphNotice(Notification{Broadcast::glyphChanged, c.object, c.userInfo}), c.expected);
}

// Twenty-one entries in all. The identifier is well formed, so the extra entries are what must get
// the notice refused.
ValueDictionary manyEntries() {
  ValueDictionary out{{"bundleID", Value("com.example.app")}};
  for (int i = 0; i < 20; ++i) out.emplace("k" + std::to_string(i), Value(i));
  return out;
}

using Notice = Broadcast::GlyphNotice;

// The object reads as an identifier, a bar and a layout flag, split with empty pieces dropped:
// "|1" leaves only "1", which becomes the identifier. User information goes first, field by field,
// and a value of the wrong type falls back to the object. An empty text identifier does not fall
// back; it voids the notice.
INSTANTIATE_TEST_SUITE_P(
    Forms, GlyphNotices,
    ::testing::Values(
        GlyphCase{"identifier alone", "com.example.app", {}, Notice{"com.example.app", false}},
        GlyphCase{"identifier and 1", "com.example.app|1", {}, Notice{"com.example.app", true}},
        GlyphCase{"identifier and 0", "com.example.app|0", {}, Notice{"com.example.app", false}},
        GlyphCase{"empty pieces dropped", "com.example.app||1", {}, Notice{"com.example.app", true}},
        GlyphCase{"a bar and 1 names the application 1", "|1", {}, Notice{"1", false}},
        GlyphCase{"user information wins", "com.example.old|0",
                  {{"bundleID", Value("com.example.new")}, {"layout", Value(1)}}, Notice{"com.example.new", true}},
        GlyphCase{"a Boolean layout", "", {{"bundleID", Value("com.example.app")}, {"layout", Value(true)}},
                  Notice{"com.example.app", true}},
        GlyphCase{"a real layout", "", {{"bundleID", Value("com.example.app")}, {"layout", Value(0.0)}},
                  Notice{"com.example.app", false}},
        GlyphCase{"a text layout falls back to the object", "com.example.app|1",
                  {{"layout", Value("yes")}}, Notice{"com.example.app", true}},
        GlyphCase{"a non-finite layout falls back to the object", "com.example.app",
                  {{"layout", Value(std::numeric_limits<double>::quiet_NaN())}}, Notice{"com.example.app", false}},
        GlyphCase{"a number identifier falls back to the object", "com.example.app", {{"bundleID", Value(7)}},
                  Notice{"com.example.app", false}},
        GlyphCase{"an empty identifier calls nothing", "com.example.app", {{"bundleID", Value("")}}, std::nullopt},
        GlyphCase{"no object and no user information", "", {}, std::nullopt},
        GlyphCase{"only bars", "||", {}, std::nullopt},
        GlyphCase{"the key of an application without a bundle identifier", "exe:Menu Clock+|1", {},
                  Notice{"exe:Menu Clock+", true}},
        GlyphCase{"a key by process id in the user information", "", {{"bundleID", Value("exe:pid412")}},
                  Notice{"exe:pid412", false}},
        GlyphCase{"an identifier with a line break", "com.example.app\nFAKE LINE", {}, std::nullopt},
        GlyphCase{"an identifier with a tab", "", {{"bundleID", Value("com.example\tapp")}}, std::nullopt},
        GlyphCase{"an over-long identifier", std::string(300, 'a'), {}, std::nullopt},
        GlyphCase{"an over-long object", std::string(2000, 'a') + "|1", {}, std::nullopt},
        GlyphCase{"too many entries", "", manyEntries(), std::nullopt}));

TEST_F(AnchorBroadcastTest, GlyphNoticesReachTheCallbackOnTheMainQueue) {
  std::vector<std::pair<std::string, bool>> heard;
  Broadcast::onForeignGlyphChanged() = [&](const std::string& bundle, bool layout) { heard.emplace_back(bundle, layout); };
  Broadcast::begin();
  auto& center = DistributedCenter::shared();
  center.post(Notification{Broadcast::glyphChanged, "com.example.app|1", {}});
  center.post(Notification{Broadcast::glyphChanged, "", {{"bundleID", Value("")}}});
  center.post(Notification{Broadcast::glyphChanged, "", {{"bundleID", Value("com.example.b")}, {"layout", Value(0)}}});
  // Posting only queues the notices; the callback must not run inside post.
  EXPECT_TRUE(heard.empty());
  driver.runUntilIdle();
  // Three notices went in and two come out, in posting order, since the one with an empty
  // identifier is dropped before the callback.
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"com.example.app", true}, {"com.example.b", false}}));
  // Glyph notices never move what we publish.
  EXPECT_TRUE(Broadcast::payload().empty());

  // The callback holds `heard` by reference and is stored outside this test, so it is removed
  // while `heard` still exists. A later notice must then pass without a call.
  Broadcast::onForeignGlyphChanged() = nullptr;
  center.post(Notification{Broadcast::glyphChanged, "com.example.app", {}});
  driver.runUntilIdle();
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
