#include "clipboard/ClipboardTransform.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardTransformTest, IdentifiersAndLabels) {
  const auto all = allCases<ClipboardTransform>();
  ASSERT_EQ(all.size(), 29u);
  EXPECT_EQ(rawValue(all.front()), "trim");
  EXPECT_EQ(rawValue(all.back()), "reverseText");
  EXPECT_EQ(label(ClipboardTransform::swapCase), "tOGGLE cASE");
  EXPECT_EQ(fromRawValue<ClipboardTransform>("Rot13"), std::nullopt);
  for (const auto transform : all) EXPECT_FALSE(label(transform).empty()) << rawValue(transform);
}

TEST(ClipboardTransformTest, VisibleOrderedKeepsCaseOrder) {
  EXPECT_EQ(visibleOrdered({"rot13", "trim", "nonsense", "upper"}),
            (std::vector<ClipboardTransform>{ClipboardTransform::trim, ClipboardTransform::upper,
                                             ClipboardTransform::rot13}));
  EXPECT_TRUE(visibleOrdered({}).empty());
}

}  // namespace
