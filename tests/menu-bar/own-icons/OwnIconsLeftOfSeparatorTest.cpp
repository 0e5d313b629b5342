/*
 * Checks which of our icons count as left of a separator, and in what order they are named. An
 * icon's left edge is compared with the separator's right edge less a margin, and the names come
 * back sorted by left edge.
 */
#include "menu-bar/own-icons/OwnIconsLeftOfSeparator.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  double separatorMaxX;
  std::vector<OwnIconMinX> icons;
  double margin;
  std::vector<std::string> left;
};

TEST(OwnIconsLeftOfSeparatorTest, NamesTheIconsLeftOfTheMarginLeftmostFirst) {
  const std::vector<Case> cases{
      {"no icons", 500, {}, 2, {}},
      {"exactly the margin left counts as right", 500, {{"Notes", 498}}, 2, {}},
      {"just past the margin counts as left", 500, {{"Notes", 497.9}}, 2, {"Notes"}},
      {"right of the edge", 500, {{"Notes", 520}, {"Usage", 500}}, 2, {}},
      {"no margin: only strictly left", 500, {{"Notes", 500}, {"Usage", 499.5}}, 0, {"Usage"}},
      {"ordered by left edge, not as given", 500, {{"Usage", 300}, {"Folders", 100}, {"Apps", 200}}, 2,
       {"Folders", "Apps", "Usage"}},
      {"equal left edges keep the given order", 500, {{"Mail", 150}, {"Notes", 150}, {"Apps", 90}}, 2,
       {"Apps", "Mail", "Notes"}},
      {"a mix", 500, {{"the hub", 600}, {"Clipboard", 480}, {"the ‹ control", 499}}, 2, {"Clipboard"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With edge 500 and margin 2 the limit is 498 and the comparison is strict: 497.9 is left, 498
    // is not. Ties need a stable sort, as Mail and Notes at 150 show.
    EXPECT_EQ(ownIconsLeftOfSeparator(c.separatorMaxX, c.icons, c.margin), c.left);
  }
}

}  // namespace
