#include "search/SearchSnapshot.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchSnapshotTest, FoldsEveryTitleWhenMade) {
  std::vector<SearchCandidate> candidates;
  for (const char* title : {"Safari", "Cr\u00E8me br\u00FBl\u00E9e", ""}) candidates.emplace_back(title);
  const SearchSnapshot snapshot(std::move(candidates));
  ASSERT_EQ(snapshot.candidates().size(), 3u);
  for (const SearchCandidate& candidate : snapshot.candidates()) {
    // A copy shares the folded title only when it was folded before the copy was made.
    const SearchCandidate copy = candidate;
    EXPECT_EQ(&copy.key(), &candidate.key()) << candidate.title();
    EXPECT_EQ(candidate.key(), QuickSearchKey::make(candidate.title())) << candidate.title();
  }
  // Copies of the snapshot share its candidates.
  const SearchSnapshot shared = snapshot;
  EXPECT_EQ(shared.candidates().data(), snapshot.candidates().data());
  EXPECT_TRUE(SearchSnapshot().candidates().empty());
}

}  // namespace
