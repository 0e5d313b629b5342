/*
 * Checks the starting positions that are written to the user defaults for the menu bar items. A
 * seed is offered when its key is absent from the current set of keys, so the tests take a fresh
 * snapshot after changing the defaults. Renewing an item's name stores a generation number, which
 * changes the live name and therefore the key that the seed is looked up under.
 */
#include "app/StatusItemPositions.h"

#include "platform/Defaults.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

namespace {

class StatusItemPositionsTest : public testsupport::WorldTest {
 protected:
  // Reads the defaults anew on every call, so keys written earlier in a test are included.
  static std::set<std::string> keys() {
    std::set<std::string> out;
    for (const auto& [key, value] : platform::Defaults::standard().dictionaryRepresentation()) out.insert(key);
    return out;
  }
};

TEST_F(StatusItemPositionsTest, AnEmptyHomeGetsTheNineSeedsInOrder) {
  const auto missing = StatusItemPositions::missingSeeds(keys());
  std::vector<StatusItemPositions::SeedValue> expected;
  // The order matters, since whole vectors are compared: offsets run down from 760 to 260.
  for (const auto& [name, offset] :
       std::vector<std::pair<std::string, double>>{{"DodiRerManager.separator", 760}, {"Tarnfold.folders", 680},
                                                   {"Tarnfold.apps", 610}, {"Tarnfold.gmail", 540},
                                                   {"Tarnfold.clipboard", 470}, {"Tarnfold.notes", 400},
                                                   {"Tarnfold.usage", 330}, {"DodiRerManager.control", 290},
                                                   {"Tarnfold.hub", 260}}) {
    expected.push_back({"NSStatusItem Preferred Position " + name, offset});
  }
  EXPECT_EQ(missing, expected);
  // Once the offered seeds are stored under their own keys, nothing is left to offer.
  for (const auto& seed : missing) platform::Defaults::standard().set(seed.key, seed.value);
  EXPECT_TRUE(StatusItemPositions::missingSeeds(keys()).empty());
}

TEST_F(StatusItemPositionsTest, RenewingANameOffersItsSeedAgainUnderTheNewLiveName) {
  platform::Defaults::standard().set("NSStatusItem Preferred Position Tarnfold.hub", 260.0);
  EXPECT_EQ(StatusItemPositions::liveName("Tarnfold.hub"), "Tarnfold.hub");
  EXPECT_EQ(StatusItemPositions::renewName("Tarnfold.hub"), "Tarnfold.hub.1");
  EXPECT_EQ(StatusItemPositions::liveName("Tarnfold.hub"), "Tarnfold.hub.1");
  EXPECT_EQ(platform::Defaults::standard().integer("Quorvel Status Item Generation Tarnfold.hub"), 1);
  const auto missing = StatusItemPositions::missingSeeds(keys());
  // The old hub key is still set, but it no longer counts: the hub is looked up as Tarnfold.hub.1,
  // so nine seeds are missing, not eight.
  ASSERT_EQ(missing.size(), 9u);
  EXPECT_EQ(missing.back(), (StatusItemPositions::SeedValue{"NSStatusItem Preferred Position Tarnfold.hub.1", 260}));
  // The base name is passed again, not the live one; the stored generation goes from 1 to 2.
  EXPECT_EQ(StatusItemPositions::renewName("Tarnfold.hub"), "Tarnfold.hub.2");
  // A generation that cannot be right counts as none.
  platform::Defaults::standard().set("Quorvel Status Item Generation Tarnfold.notes", -3);
  EXPECT_EQ(StatusItemPositions::liveName("Tarnfold.notes"), "Tarnfold.notes");
}

TEST_F(StatusItemPositionsTest, DefaultOffsetsAreByExactBaseName) {
  EXPECT_EQ(StatusItemPositions::defaultOffset("Tarnfold.hub"), 260);
  // A generation suffix is not stripped here, so a live name has no offset of its own and callers
  // need the base name.
  EXPECT_FALSE(StatusItemPositions::defaultOffset("Tarnfold.hub.1").has_value());
  EXPECT_FALSE(StatusItemPositions::defaultOffset("DodiRerManager.sweep").has_value());
}

}  // namespace
