#include "expansion/TextExpansion.h"

#include <gtest/gtest.h>

namespace {

using TextExpansion::Snippet;

const platform::Uuid kId = *platform::Uuid::fromString("6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e");

TEST(TextExpansionTest, SnippetsAreStoredWithUpperCaseIdentifiers) {
  const std::vector<Snippet> snippets{{kId, " sig ", "Best,\n/A"}};
  const auto json = Snippet::encodeList(snippets);
  EXPECT_EQ(json, R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":" sig ","text":"Best,\n\/A"}])");
  EXPECT_EQ(Snippet::decodeList(*json), snippets);
  EXPECT_EQ(Snippet::decodeList(R"([{"text":"t","keyword":"k","id":"6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e"}])"),
            (std::vector<Snippet>{{kId, "k", "t"}}));
}

TEST(TextExpansionTest, ASnippetListThatDoesNotDecodeAsAWholeIsEmpty) {
  for (const char* text : {R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":"k"}])",
                           R"([{"id":"not-a-uuid","keyword":"k","text":"t"}])",
                           R"([{"id":"6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E","keyword":1,"text":"t"}])", "{}", "junk"}) {
    EXPECT_FALSE(Snippet::decodeList(text).has_value()) << text;
  }
  EXPECT_EQ(Snippet::decodeList("[]"), std::vector<Snippet>{});
}

TEST(TextExpansionTest, PoliciesByRawValue) {
  EXPECT_EQ(fromRawValue<TextExpansion::TriggerPolicy>("prefix"), TextExpansion::TriggerPolicy::prefix);
  EXPECT_EQ(fromRawValue<TextExpansion::TriggerPolicy>("Prefix"), std::nullopt);
}

}  // namespace
