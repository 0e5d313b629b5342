#include "usage/ModelName.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace usage;

namespace {

TEST(ModelNameTest, ReadsLikeAnOptionalString) {
  const ModelName none;
  const ModelName sonnet("claude-sonnet-4-20250514");
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(ModelName(std::optional<std::string>()), none);
  EXPECT_EQ(sonnet.value_or("unknown"), "claude-sonnet-4-20250514");
  EXPECT_EQ(none.value_or("unknown"), "unknown");
  EXPECT_EQ(*sonnet, "claude-sonnet-4-20250514");
  EXPECT_EQ(sonnet->size(), 24u);
  EXPECT_EQ(sonnet, "claude-sonnet-4-20250514");
  EXPECT_NE(sonnet, "claude-sonnet-4");
  EXPECT_NE(none, "");
  EXPECT_NE(ModelName(""), none);  // an empty name is still a name

  // Code written against std::optional<std::string> gets a reference, not a copy.
  const std::optional<std::string>& asOptional = sonnet;
  const ModelName again(std::string("claude-") + "sonnet-4-20250514");
  const std::optional<std::string>& againAsOptional = again;
  EXPECT_EQ(&asOptional, &againAsOptional);
  std::map<std::optional<std::string>, int> byModel{{std::nullopt, 1}, {"claude-sonnet-4-20250514", 2}};
  EXPECT_EQ(byModel.find(none)->second, 1);
  EXPECT_EQ(byModel.find(sonnet)->second, 2);
  // Ordered as the optional it stands for: none first, then by name.
  EXPECT_LT(none, ModelName("a"));
  EXPECT_LT(ModelName("a"), ModelName("b"));
}

// Workers parse files side by side; a name interned on any of them is the same name.
TEST(ModelNameTest, ThreadsInterningTheSameNamesGetTheSameCopies) {
  std::vector<std::vector<ModelName>> seen(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) seen[t].push_back(ModelName("model-" + std::to_string((i * 7 + t) % 50)));
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < seen.size(); ++t) {
    for (int i = 0; i < 2000; ++i) {
      const ModelName& name = seen[t][static_cast<std::size_t>(i)];
      ASSERT_EQ(*name, "model-" + std::to_string((i * 7 + t) % 50));
      ASSERT_EQ(&*name, &*ModelName(*name));
    }
  }
}

}  // namespace
