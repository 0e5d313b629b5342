#include "platform/WebView.h"

#include "platform/sim/WebWorld.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class WebViewTest : public testsupport::WorldTest {
 protected:
  std::shared_ptr<const platform::ContentRuleList> compile(const std::string& rules, std::optional<std::string>* error) {
    std::shared_ptr<const platform::ContentRuleList> compiled;
    platform::ContentRuleListStore::defaultStore()->compile(
        "test", rules, [&](std::shared_ptr<const platform::ContentRuleList> list, std::optional<std::string> failure) {
          compiled = std::move(list);
          *error = std::move(failure);
        });
    driver.advance(0.01);
    return compiled;
  }
};

TEST_F(WebViewTest, ListsEverySubresourceAndBlocksByRule) {
  std::optional<std::string> error;
  auto list = compile(R"([{"trigger":{"url-filter":"^https?://"},"action":{"type":"block"}}])", &error);
  ASSERT_TRUE(list) << error.value_or("");
  platform::WebView view(platform::Rect::make(0, 0, 300, 200), {});
  view.userContentController().addContentRuleList(list);
  view.loadHTMLString(R"html(<html><head><link rel="stylesheet" href="HTTPS://a.example/s.css">
    <style>body{background:url("http://a.example/bg.png")}</style></head><body>
    <img src="https://a.example/i.png" srcset="https://a.example/1x.png 1x, //a.example/2x.png 2x">
    <iframe src="http://a.example/frame"></iframe><div style="background-image:url(https://a.example/d.png)">Hi
    <a href="mailto:x@y.example">there</a></div><img src="data:image/gif;base64,R0lG"><img src="cid:part1">
    <script>alert(1)</script></body></html>)html",
                      std::nullopt);
  EXPECT_EQ(view.blockedLoads(),
            (std::vector<std::string>{"HTTPS://a.example/s.css", "http://a.example/bg.png", "https://a.example/i.png",
                                      "https://a.example/1x.png", "http://a.example/frame", "https://a.example/d.png"}));
  EXPECT_TRUE(view.madeLoads().empty());  // without a base URL the scheme-relative one names nothing

  ASSERT_EQ(view.links().size(), 1u);
  EXPECT_EQ(view.links()[0].text, "there");
  EXPECT_EQ(view.text(), "Hi there");
  EXPECT_EQ(view.scriptsRun(), 1);

  view.loadHTMLString(R"html(<img src="//b.example/p.png"><img src="rel.png">)html", "https://c.example/dir/");
  EXPECT_EQ(view.blockedLoads(), (std::vector<std::string>{"https://b.example/p.png", "https://c.example/dir/rel.png"}));
}

TEST_F(WebViewTest, BadRulesAndStoreModesFail) {
  const std::string good = R"([{"trigger":{"url-filter":"x"},"action":{"type":"block"}}])";
  const char* bad[] = {"not json", "[]", R"([{"trigger":{}}])", R"([{"trigger":{"url-filter":"("},"action":{"type":"block"}}])"};
  for (const char* rules : bad) {
    std::optional<std::string> error;
    EXPECT_EQ(compile(rules, &error), nullptr) << rules;
    EXPECT_TRUE(error) << rules;
  }
  driver.setContentRuleStore(sim::ContentRuleStoreMode::failing);
  std::optional<std::string> error;
  EXPECT_EQ(compile(good, &error), nullptr);
  EXPECT_EQ(error, sim::WebWorld::kCompileFailure);
  driver.setContentRuleStore(sim::ContentRuleStoreMode::absent);
  EXPECT_EQ(platform::ContentRuleListStore::defaultStore(), nullptr);
  driver.setContentRuleStore(sim::ContentRuleStoreMode::working);
  EXPECT_NE(platform::ContentRuleListStore::defaultStore(), nullptr);
}

}  // namespace
