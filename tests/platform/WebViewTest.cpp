#include "platform/WebView.h"

#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/HtmlNesting.h"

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

TEST_F(WebViewTest, AClickOnLinkedTextFollowsThatLink) {
  struct Recorder : platform::WebNavigationDelegate {
    std::vector<platform::NavigationAction> actions;
    void decidePolicy(platform::WebView&, const platform::NavigationAction& action,
                      std::function<void(platform::NavigationActionPolicy)> decide) override {
      actions.push_back(action);
      decide(action.type == platform::NavigationType::other ? platform::NavigationActionPolicy::allow
                                                            : platform::NavigationActionPolicy::cancel);
    }
  } recorder;
  platform::WebView view(platform::Rect::make(0, 0, 400, 300), {});
  view.setNavigationDelegate(&recorder);
  view.loadHTMLString(R"(<p>Read <a href="https://a.example/one">first</a></p><p><a href="mailto:b@example.com">second</a></p>)",
                      std::nullopt);
  ASSERT_EQ(recorder.actions.size(), 1u);  // the load itself
  const auto click = [&view](const platform::Rect& frame) {
    platform::Event event;
    // The view is flipped; the window's space has y up.
    event.locationInWindow = platform::Point{frame.midX(), 300 - frame.midY()};
    event.type = platform::EventType::leftMouseDown;
    view.mouseDown(event);
    event.type = platform::EventType::leftMouseUp;
    view.mouseUp(event);
  };
  std::vector<platform::Rect> linked;
  std::optional<platform::Rect> plain;
  for (const auto& run : view.pageLayout().runs) {
    if (run.style.link >= 0) linked.push_back(run.frame());
    if (run.text.starts_with("Read")) plain = run.frame();
  }
  ASSERT_EQ(linked.size(), 2u);
  ASSERT_TRUE(plain);
  click(linked[1]);
  click(*plain);
  click(linked[0]);
  ASSERT_EQ(recorder.actions.size(), 3u);
  EXPECT_EQ(recorder.actions[1].type, platform::NavigationType::linkActivated);
  EXPECT_EQ(recorder.actions[1].url, "mailto:b@example.com");
  EXPECT_EQ(recorder.actions[2].url, "https://a.example/one");
}

TEST_F(WebViewTest, PagesNestedWithoutEndAreReadOnlyToABoundedDepth) {
  EXPECT_EQ(platform::HtmlNesting::boundedPrefix("<div><div></div></div><div>", 2), 27u);
  EXPECT_EQ(platform::HtmlNesting::boundedPrefix("<div><div><div>", 2), 10u);
  // Tags the parser closes by itself, empty elements and script text do not nest.
  std::string open;
  for (int i = 0; i < 50; ++i) open += "<p>x<li>y<br><img src=a><td>z";
  EXPECT_EQ(platform::HtmlNesting::boundedPrefix(open + "<script><b><b><b></script>", 3), open.size() + 26);

  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div><b>";
  deep += "<img src=\"https://far.example/p.png\">";
  platform::WebView view(platform::Rect::make(0, 0, 400, 300), {});
  view.loadHTMLString(deep, std::nullopt);  // quadratic in the parser without the bound
  driver.runUntilIdle();  // a page this long is read off the main thread
  (void)view.pageLayout();
  driver.runUntilIdle();
  EXPECT_TRUE(view.pageLayout().cut);
  EXPECT_TRUE(view.subresources().empty());
  EXPECT_EQ(view.renderToImage(1)->width(), 400);
}

// A paragraph that mixes looks is drawn as laid out: italic slants, a link takes the link
// colour, and the line breaks where the words' widths, each in its own font, run out of room.
TEST_F(WebViewTest, AMixedParagraphDrawsEachLookAndBreaksAsOne) {
  constexpr double kWidth = 420;
  platform::WebView view(platform::Rect::make(0, 0, kWidth, 200), {});
  view.loadHTMLString(R"(<p>Upright llll <b>bold words</b> and <i>llll</i> <a href="https://a.example">linked</a> tail</p>)",
                      std::nullopt);
  const auto& page = view.pageLayout();
  const auto runOf = [&page](std::string_view text) -> const platform::HtmlTextRun* {
    for (const auto& run : page.runs) {
      if (run.text.find(text) != std::string::npos) return &run;
    }
    return nullptr;
  };
  const auto* upright = runOf("Upright");
  const auto* slanted = runOf("llll");
  for (const auto& run : page.runs) {
    if (run.style.italic) slanted = &run;
  }
  const auto* linked = runOf("linked");
  ASSERT_TRUE(upright && slanted && linked);
  ASSERT_TRUE(slanted->style.italic);
  // One line: every run on the first run's baseline.
  for (const auto& run : page.runs) EXPECT_EQ(run.baseline.y, upright->baseline.y) << run.text;

  constexpr double kScale = 2;
  const platform::ImageRef image = view.renderToImage(kScale);
  ASSERT_TRUE(image);
  // The mean x of dark ink in the top and the bottom half of a run's box: stems of an upright
  // l stand straight, an italic one leans right going up.
  const auto lean = [&image](const platform::HtmlTextRun& run, std::string_view letters) {
    const double left = run.baseline.x + platform::Canvas::measureText(std::string(run.text.substr(0, run.text.find(letters))),
                                                                      platform::HtmlLayout::fontOf(run.style)).width;
    const double right = left + platform::Canvas::measureText(letters, platform::HtmlLayout::fontOf(run.style)).width;
    const double top = run.baseline.y - run.ascent * 0.7;
    const double middle = run.baseline.y - run.ascent * 0.35;
    double sums[2] = {0, 0};
    double counts[2] = {0, 0};
    for (int y = static_cast<int>(top * kScale); y < static_cast<int>(run.baseline.y * kScale); ++y) {
      for (int x = static_cast<int>(left * kScale) - 4; x < static_cast<int>(right * kScale) + 4; ++x) {
        const platform::Pixel pixel = image->pixel(x, y);
        if (pixel.r > 96) continue;
        const int half = y < middle * kScale ? 0 : 1;
        sums[half] += x;
        counts[half] += 1;
      }
    }
    EXPECT_GT(counts[0], 0);
    EXPECT_GT(counts[1], 0);
    return (sums[0] / counts[0] - sums[1] / counts[1]) / kScale;
  };
  EXPECT_NEAR(lean(*upright, "llll"), 0, 0.25);
  EXPECT_GT(lean(*slanted, "llll"), 0.6);

  // Link ink is the link colour (strong blue), and no other text has it.
  const auto bluePixels = [&image](const platform::Rect& frame) {
    int count = 0;
    for (int y = static_cast<int>(frame.minY() * kScale); y < static_cast<int>(frame.maxY() * kScale); ++y) {
      for (int x = static_cast<int>(frame.minX() * kScale); x < static_cast<int>(frame.maxX() * kScale); ++x) {
        const platform::Pixel pixel = image->pixel(x, y);
        if (pixel.b > 200 && pixel.r < 60 && pixel.g < 60) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(bluePixels(linked->frame()), 20);
  EXPECT_EQ(bluePixels(upright->frame()), 0);

  // Narrower, the line breaks inside the bold words, after "bold": as far as the words fit
  // measured one by one in their own fonts.
  const platform::Font regular = platform::HtmlLayout::fontOf(upright->style);
  const platform::Font bold = platform::HtmlLayout::fontOf(runOf("bold")->style);
  const double before = platform::Canvas::measureText("Upright llll ", regular).width;
  const double boldWidth = platform::Canvas::measureText("bold", bold).width;
  const double room = before + boldWidth + platform::Canvas::measureText(" words", bold).width / 2;
  const double bodyMargin = upright->baseline.x;
  view.setFrame(platform::Rect::make(0, 0, room + 2 * bodyMargin, 200));
  const auto& narrow = view.pageLayout();
  ASSERT_GE(narrow.runs.size(), 3u);
  std::string firstLine;
  double firstLineEnd = 0;
  for (const auto& run : narrow.runs) {
    if (run.baseline.y != narrow.runs.front().baseline.y) continue;
    firstLine += run.text;
    firstLineEnd = std::max(firstLineEnd, run.baseline.x + run.width);
  }
  EXPECT_EQ(firstLine, "Upright llll bold");
  EXPECT_NEAR(firstLineEnd - bodyMargin, before + boldWidth, 0.1);
  bool wordsStartsALine = false;
  for (const auto& run : narrow.runs) {
    if (run.text.starts_with("words") && run.style.bold) wordsStartsALine = run.baseline.x == bodyMargin;
  }
  EXPECT_TRUE(wordsStartsALine);
}

}  // namespace
