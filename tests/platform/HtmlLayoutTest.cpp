#include "platform/HtmlLayout.h"

#include "platform/HtmlStyleSheet.h"
#include "platform/TextShaping.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::HtmlBox;
using platform::HtmlBoxKind;
using platform::HtmlPageLayout;
using platform::HtmlTextRun;

// The reader's page frame, cut down to what decides the looks under test.
constexpr const char* kHead =
    "<!doctype html><html><head><style>:root{color-scheme:light dark}"
    "body{font:14px -apple-system,Helvetica,sans-serif;margin:16px;word-wrap:break-word}"
    "img{max-width:100%;height:auto} a{color:#0a84ff}"
    "@media (prefers-color-scheme:dark){a:not([style*=\"background\" i]),a:not([style*=\"background\" i]) "
    "*{color:#6cb4ff !important}"
    "[bgcolor=\"#1a1a1a\" i]{background-color:#1a1a1a !important;color:#d0d0d0 !important}}</style></head><body>";

HtmlPageLayout layOut(const std::string& body, double width = 500, bool dark = false,
                      std::function<platform::HtmlImage(std::string_view)> image = {}, bool framed = true) {
  const std::string html = framed ? kHead + body + "</body></html>" : body;
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  platform::HtmlLayoutOptions options;
  options.width = width;
  options.dark = dark;
  options.canvas = Color::rgb(30, 30, 30);
  options.text = Color::rgb(230, 230, 230);
  options.image = std::move(image);
  HtmlPageLayout page = platform::HtmlLayout::layOut(*output->document, options);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return page;
}

const HtmlTextRun* runWith(const HtmlPageLayout& page, const std::string& text) {
  for (const HtmlTextRun& run : page.runs) {
    if (run.text.find(text) != std::string::npos) return &run;
  }
  return nullptr;
}

std::vector<const HtmlBox*> boxesOf(const HtmlPageLayout& page, HtmlBoxKind kind) {
  std::vector<const HtmlBox*> out;
  for (const HtmlBox& box : page.boxes) {
    if (box.kind == kind) out.push_back(&box);
  }
  return out;
}

TEST(HtmlLayoutTest, BlocksListsHeadingsAndEmphasis) {
  const HtmlPageLayout page = layOut(
      "<h1>Agenda</h1><p>Hi Alice,</p><p>Here is the plan:</p>"
      "<ol><li>Review</li><li>Hiring<ul><li>Leads</li><li>Interns<ul><li>Summer</li></ul></li></ul></li>"
      "<li>Budget</li></ol><ol start=\"7\"><li>Seventh</li></ol>"
      "<p>Revenue is up <b>12%</b> and <i>rising</i><br>next line</p><blockquote>Quoted</blockquote>");
  const HtmlTextRun* heading = runWith(page, "Agenda");
  const HtmlTextRun* hi = runWith(page, "Hi Alice");
  const HtmlTextRun* plan = runWith(page, "Here is the plan");
  ASSERT_TRUE(heading && hi && plan);
  EXPECT_GT(heading->style.size, hi->style.size);
  EXPECT_TRUE(heading->style.bold);
  EXPECT_DOUBLE_EQ(hi->style.size, 14);
  EXPECT_DOUBLE_EQ(hi->baseline.x, 16);
  // Paragraphs stand apart by more than one line.
  EXPECT_GT(plan->baseline.y - hi->baseline.y, (hi->ascent + hi->descent) * 1.5);

  // Ordered markers count, sit left of their items, and the items are indented.
  const std::vector<std::pair<std::string, std::string>> ordered = {{"1.", "Review"}, {"2.", "Hiring"}, {"3.", "Budget"},
                                                                    {"7.", "Seventh"}};
  for (const auto& [marker, item] : ordered) {
    const HtmlTextRun* markerRun = runWith(page, marker);
    const HtmlTextRun* itemRun = runWith(page, item);
    ASSERT_TRUE(markerRun && itemRun) << marker;
    EXPECT_EQ(markerRun->text, marker);
    EXPECT_DOUBLE_EQ(markerRun->baseline.y, itemRun->baseline.y) << marker;
    EXPECT_LE(markerRun->baseline.x + markerRun->width, itemRun->baseline.x) << marker;
    EXPECT_GT(itemRun->baseline.x, hi->baseline.x) << marker;
  }
  EXPECT_LT(runWith(page, "Review")->baseline.y, runWith(page, "Hiring")->baseline.y);
  // Nested lists indent further and change their bullets with the depth.
  const HtmlTextRun* leads = runWith(page, "Leads");
  const HtmlTextRun* summer = runWith(page, "Summer");
  ASSERT_TRUE(leads && summer);
  EXPECT_GT(leads->baseline.x, runWith(page, "Hiring")->baseline.x);
  EXPECT_GT(summer->baseline.x, leads->baseline.x);
  const auto markerBefore = [&page](const HtmlTextRun* item) -> std::string {
    for (const HtmlTextRun& run : page.runs) {
      if (run.baseline.y == item->baseline.y && run.baseline.x < item->baseline.x) return run.text;
    }
    return "";
  };
  EXPECT_EQ(markerBefore(leads), "\u2022");
  EXPECT_EQ(markerBefore(summer), "\u25E6");

  const HtmlTextRun* bold = runWith(page, "12%");
  const HtmlTextRun* italic = runWith(page, "rising");
  ASSERT_TRUE(bold && italic);
  EXPECT_EQ(bold->text, "12%");
  EXPECT_TRUE(bold->style.bold);
  EXPECT_FALSE(runWith(page, "Revenue")->style.bold);
  EXPECT_TRUE(italic->style.italic);
  EXPECT_DOUBLE_EQ(bold->baseline.y, runWith(page, "Revenue")->baseline.y);
  EXPECT_GT(runWith(page, "next line")->baseline.y, bold->baseline.y);
  EXPECT_DOUBLE_EQ(runWith(page, "next line")->baseline.x, 16);

  const HtmlTextRun* quoted = runWith(page, "Quoted");
  ASSERT_TRUE(quoted);
  EXPECT_GT(quoted->baseline.x, hi->baseline.x);
  ASSERT_EQ(boxesOf(page, HtmlBoxKind::quoteBar).size(), 1u);
  EXPECT_LT(boxesOf(page, HtmlBoxKind::quoteBar)[0]->frame.maxX(), quoted->baseline.x);
}

TEST(HtmlLayoutTest, TablesAlignColumnsAndPreKeepsItsSpacing) {
  const HtmlPageLayout page = layOut(
      "<table border=\"1\"><tr><th>Region</th><th>Revenue</th><th>Change</th></tr>"
      "<tr><td>North and the far islands</td><td>120</td><td>+4</td></tr>"
      "<tr><td>South</td><td>95</td><td>-2</td></tr></table>"
      "<pre>a   b\n\tc\nline that goes on and on past the edge of a narrow page</pre>",
      300);
  const std::vector<std::vector<std::string>> columns = {{"Region", "North", "South"}, {"Revenue", "120", "95"},
                                                         {"Change", "+4", "-2"}};
  double previousRight = 0;
  for (const auto& column : columns) {
    double right = 0;
    double minX = 1e9;
    for (const std::string& cell : column) {
      const HtmlTextRun* run = runWith(page, cell);
      ASSERT_TRUE(run) << cell;
      minX = std::min(minX, run->baseline.x);
      right = std::max(right, run->baseline.x + run->width);
    }
    // Every cell of a column starts right of everything in the column before it.
    EXPECT_GE(minX, previousRight) << column[0];
    previousRight = right;
  }
  // Body cells of one column start at one x; the header is centred over it.
  EXPECT_DOUBLE_EQ(runWith(page, "North")->baseline.x, runWith(page, "South")->baseline.x);
  EXPECT_DOUBLE_EQ(runWith(page, "120")->baseline.x, runWith(page, "95")->baseline.x);
  EXPECT_TRUE(runWith(page, "Region")->style.bold);
  EXPECT_LT(runWith(page, "Region")->baseline.y, runWith(page, "North")->baseline.y);
  EXPECT_EQ(boxesOf(page, HtmlBoxKind::border).size(), 10u);  // nine cells and the table

  const HtmlTextRun* pre = runWith(page, "a   b");
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->text, "a   b");
  EXPECT_TRUE(pre->style.monospace);
  EXPECT_FALSE(runWith(page, "North")->style.monospace);
  ASSERT_TRUE(runWith(page, "        c"));  // the tab reaches column 8
  const HtmlTextRun* longLine = runWith(page, "line that goes on");
  ASSERT_TRUE(longLine);
  EXPECT_NE(longLine->text.find("narrow page"), std::string::npos);  // never wrapped
  // Preformatted text is set in a fixed-pitch font: every character takes the same advance.
  const platform::Font fixed = platform::HtmlLayout::fontOf(pre->style);
  EXPECT_EQ(platform::TextShaping::familyAt("a", fixed, 0), "DejaVu Sans Mono");
  const double advance = platform::Canvas::measureText("M", fixed).width;
  EXPECT_NEAR(pre->width, 5 * advance, 0.01);
  EXPECT_NEAR(platform::Canvas::measureText("iiiii", fixed).width, 5 * advance, 0.01);
}

TEST(HtmlLayoutTest, ACellsOwnPaddingReplacesTheTablesOnEverySide) {
  // The first cell names only a top padding, so it has none at its sides: its column is as wide
  // as its text, and the next cell's text starts after it plus that cell's own left padding.
  const HtmlPageLayout page = layOut(
      "<table cellspacing=\"0\" cellpadding=\"10\"><tr><td style=\"padding-top:4px\">Alphabetical</td>"
      "<td>Beta</td></tr></table>");
  const HtmlTextRun* first = runWith(page, "Alphabetical");
  const HtmlTextRun* second = runWith(page, "Beta");
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(second->baseline.x, first->baseline.x + first->width + 10, 0.5);
}

TEST(HtmlLayoutTest, PicturesShowOrLeaveAPlaceholder) {
  auto pixel = platform::Image::make(4, 2);
  const auto images = [&pixel](std::string_view source) -> platform::HtmlImage {
    if (source.starts_with("data:")) return {platform::HtmlImageState::shown, pixel};
    if (source.starts_with("https://blocked")) return {platform::HtmlImageState::blocked, nullptr};
    return {};
  };
  const HtmlPageLayout page =
      layOut("<p>Chart:</p><img src=\"https://blocked.example/c.png\" alt=\"chart\" width=\"320\">"
             "<p><img src=\"data:image/png;base64,AAAA\" width=\"40\"> inline</p>"
             "<img src=\"cid:gone\" alt=\"logo\"><img src=\"https://blocked.example/wide.png\" width=\"5000\" height=\"100\">",
             400, false, images);
  const auto placeholders = boxesOf(page, HtmlBoxKind::imagePlaceholder);
  ASSERT_EQ(placeholders.size(), 3u);
  EXPECT_TRUE(placeholders[0]->blocked);
  EXPECT_EQ(placeholders[0]->label, "chart");
  EXPECT_DOUBLE_EQ(placeholders[0]->frame.width(), 320);
  EXPECT_GT(placeholders[0]->frame.height(), 0);
  EXPECT_GT(placeholders[0]->frame.minY(), runWith(page, "Chart:")->baseline.y);
  EXPECT_FALSE(placeholders[1]->blocked);
  EXPECT_EQ(placeholders[1]->label, "logo");
  // Never wider than the page; the height follows.
  EXPECT_DOUBLE_EQ(placeholders[2]->frame.width(), 400 - 32);
  EXPECT_NEAR(placeholders[2]->frame.height(), 100 * (400 - 32) / 5000.0, 1e-9);

  const auto shown = boxesOf(page, HtmlBoxKind::image);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->image, pixel);
  EXPECT_DOUBLE_EQ(shown[0]->frame.width(), 40);
  EXPECT_DOUBLE_EQ(shown[0]->frame.height(), 20);  // the picture's own shape
  const HtmlTextRun* inlineText = runWith(page, "inline");
  EXPECT_DOUBLE_EQ(shown[0]->frame.maxY(), inlineText->baseline.y);
  EXPECT_GE(inlineText->baseline.x, shown[0]->frame.maxX());
}

TEST(HtmlLayoutTest, ColoursComeFromTheSchemeTheSheetAndTheAttributes) {
  const std::string body =
      "<p>Plain <a href=\"https://a.example\">link</a> <a href=\"x\" style=\"background:#ffcc00;color:#111111\">button</a>"
      " <span style=\"color:#d0d0d0;background-color:#1a1a1a\">shaded</span></p>"
      "<table bgcolor=\"#1a1a1a\"><tr><td>cell</td></tr></table><div style=\"display:none\">hidden</div>"
      "<font color=\"red\">red</font>";
  const HtmlPageLayout light = layOut(body);
  const HtmlPageLayout dark = layOut(body, 500, true);
  EXPECT_EQ(light.background, Color::white());
  EXPECT_EQ(dark.background, Color::rgb(30, 30, 30));
  EXPECT_EQ(runWith(light, "Plain")->style.color, Color::black());
  EXPECT_EQ(runWith(dark, "Plain")->style.color, Color::rgb(230, 230, 230));
  EXPECT_EQ(runWith(light, "link")->style.color, Color::rgb(0x0a, 0x84, 0xff));
  EXPECT_EQ(runWith(dark, "link")->style.color, Color::rgb(0x6c, 0xb4, 0xff));
  EXPECT_TRUE(runWith(light, "link")->style.underline);
  EXPECT_EQ(runWith(light, "link")->style.link, 0);
  EXPECT_EQ(runWith(light, "button")->style.link, 1);
  // A link with a background of its own keeps its colours in the dark too.
  EXPECT_EQ(runWith(dark, "button")->style.color, Color::rgb(0x11, 0x11, 0x11));
  EXPECT_EQ(runWith(dark, "button")->style.background, Color::rgb(0xff, 0xcc, 0x00));
  EXPECT_EQ(runWith(dark, "shaded")->style.color, Color::rgb(0xd0, 0xd0, 0xd0));
  EXPECT_EQ(runWith(dark, "shaded")->style.background, Color::rgb(0x1a, 0x1a, 0x1a));
  // The dark-only rule for rewritten backgrounds applies in the dark alone.
  EXPECT_EQ(runWith(dark, "cell")->style.color, Color::rgb(0xd0, 0xd0, 0xd0));
  EXPECT_EQ(runWith(light, "cell")->style.color, Color::black());
  const auto cellBackgrounds = boxesOf(dark, HtmlBoxKind::background);
  ASSERT_EQ(cellBackgrounds.size(), 1u);
  EXPECT_EQ(cellBackgrounds[0]->color, Color::rgb(0x1a, 0x1a, 0x1a));
  EXPECT_TRUE(cellBackgrounds[0]->frame.contains(runWith(dark, "cell")->baseline));
  EXPECT_EQ(runWith(light, "hidden"), nullptr);
  EXPECT_EQ(runWith(light, "red")->style.color, Color::rgb(255, 0, 0));

  // A page that does not say it has a dark scheme stays light in the dark appearance.
  const HtmlPageLayout unstyled = layOut("<html><body><p>Plain</p></body></html>", 500, true, {}, false);
  EXPECT_EQ(unstyled.background, Color::white());
  EXPECT_EQ(runWith(unstyled, "Plain")->style.color, Color::black());
  EXPECT_DOUBLE_EQ(runWith(unstyled, "Plain")->baseline.x, 8);
}

TEST(HtmlLayoutTest, LinesWrapWithinTheWidthAndHostilePagesStayBounded) {
  const HtmlPageLayout page =
      layOut("<p>" + std::string(30, 'w') + " " + std::string(2000, 'x') + " tail words here</p>", 120);
  for (const HtmlTextRun& run : page.runs) {
    EXPECT_LE(run.baseline.x + run.width, 120 - 16 + 1e-6) << run.text.substr(0, 20);
  }
  std::size_t xs = 0;
  for (const HtmlTextRun& run : page.runs) xs += static_cast<std::size_t>(std::ranges::count(run.text, 'x'));
  EXPECT_EQ(xs, 2000u);
  EXPECT_FALSE(page.cut);

  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<div><ul><li>";
  deep += "bottom";
  const HtmlPageLayout nested = layOut(deep);
  EXPECT_TRUE(nested.cut);
  EXPECT_EQ(runWith(nested, "bottom"), nullptr);
  for (const HtmlTextRun& run : nested.runs) EXPECT_LT(run.baseline.x, 500);

  std::string wide = "<table>";
  for (int r = 0; r < 300; ++r) {
    wide += "<tr>";
    for (int c = 0; c < 100; ++c) wide += "<td>v</td>";
  }
  const HtmlPageLayout huge = layOut(wide + "</table>");
  EXPECT_TRUE(huge.cut);
  EXPECT_LE(huge.runs.size(), platform::HtmlLayout::kMaxNodes);
}

// A page laid out only in part ends with a paragraph of its own that says so; a whole page
// says nothing of the kind.
TEST(HtmlLayoutTest, APageLaidOutInPartSaysSoAtItsEnd) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<div>";
  deep += "bottom";
  std::string lots = "<p>";
  while (lots.size() < platform::HtmlLayout::kMaxTextBytes + 4096) lots += "many words of text ";
  struct Case {
    const char* what;
    std::string body;
    bool cut;
  };
  for (const Case& c : {Case{"nested too deep", deep, true}, Case{"too much text", lots + "</p>", true},
                        Case{"whole", "<p>Short and whole.</p>", false}}) {
    const HtmlPageLayout page = layOut(c.body, 400);
    EXPECT_EQ(page.cut, c.cut) << c.what;
    // The note's words are the last runs, on lines below every other run.
    std::string note;
    double above = 0;
    std::size_t first = page.runs.size();
    while (first > 0 && note.size() < std::string_view(platform::HtmlLayout::kLeftOutNote).size()) {
      const HtmlTextRun& run = page.runs[--first];
      note = run.text + (note.empty() || run.text.ends_with(' ') ? "" : " ") + note;
    }
    while (note.ends_with(' ')) note.pop_back();
    for (std::size_t i = 0; i < first; ++i) above = std::max(above, page.runs[i].frame().maxY());
    if (!c.cut) {
      EXPECT_EQ(note.find("left out"), std::string::npos) << c.what;
      continue;
    }
    EXPECT_EQ(note, platform::HtmlLayout::kLeftOutNote) << c.what;
    EXPECT_GE(page.runs[first].frame().minY(), above) << c.what;
    EXPECT_GE(page.height, page.runs.back().frame().maxY()) << c.what;
  }
}

TEST(HtmlCssTest, ColoursAndSelectors) {
  const std::vector<std::pair<std::string, std::optional<Color>>> colours = {
      {"#fff", Color::white()},
      {"#FFFFFF", Color::white()},
      {"rgb(255, 0, 0)", Color::rgb(255, 0, 0)},
      {"rgba(0,0,255,0.5)", Color::rgb(0, 0, 255, 0.5)},
      {"rgb(100%, 0%, 0%)", Color::rgb(255, 0, 0)},
      {"White", Color::white()},
      {"transparent", Color::clear()},
      {"ffffff", Color::white()},
      {"#ffff", Color::white()},
      {"#12", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"bogus", std::nullopt},
  };
  for (const auto& [text, expected] : colours) EXPECT_EQ(platform::HtmlCss::parseColor(text), expected) << text;
  EXPECT_EQ(platform::HtmlCss::firstColor("url(white.png) no-repeat #000"), Color::black());

  const auto declarations = platform::HtmlCss::parseDeclarations("color: red ; background:url(a;b.png) #fff !important;;x");
  ASSERT_EQ(declarations.size(), 2u);
  EXPECT_EQ(declarations[1].property, "background");
  EXPECT_EQ(declarations[1].value, "url(a;b.png) #fff");
  EXPECT_TRUE(declarations[1].important);

  // Which elements a selector reaches: read through the cascade of a small page.
  const std::string html =
      "<div class=\"box main\" id=\"top\"><p style=\"BACKGROUND:#FFF\">one <b>two</b></p></div><p>three</p>";
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  const GumboNode* body = static_cast<const GumboNode*>(
      static_cast<const GumboNode*>(output->root->v.element.children.data[1]));
  const GumboNode* div = static_cast<const GumboNode*>(body->v.element.children.data[0]);
  const GumboNode* firstP = static_cast<const GumboNode*>(div->v.element.children.data[0]);
  const GumboNode* b = static_cast<const GumboNode*>(firstP->v.element.children.data[1]);
  const GumboNode* secondP = static_cast<const GumboNode*>(body->v.element.children.data[1]);
  const auto colourOf = [](const platform::HtmlStyleSheet& sheet, const GumboNode& node) -> std::string {
    std::string colour;
    for (const auto& d : sheet.cascade(node)) {
      if (d.property == "color") colour = d.value;
    }
    return colour;
  };
  const std::vector<std::tuple<std::string, const GumboNode*, std::string>> cases = {
      {"p{color:a}", secondP, "a"},
      {".main p{color:a}", firstP, "a"},
      {".main p{color:a}", secondP, ""},
      {"#top b{color:a} b{color:c}", b, "a"},  // the more specific wins
      {"[style*=\"background:#fff\" i]{color:a}", firstP, "a"},
      {"[style*=\"background:#fff\"]{color:a}", firstP, ""},  // case counts without the flag
      {"p:not([style]){color:a}", secondP, "a"},
      {"p:not([style]){color:a}", firstP, ""},
      {"div > p{color:a}", firstP, ""},  // child combinators are not read
      {"p:hover{color:a}", secondP, ""},
      {"@media (prefers-color-scheme:dark){p{color:a}}", secondP, ""},
      {"@media screen{p{color:a}} @media (max-width:600px){p{color:b}}", secondP, "a"},
      {"p{color:a !important} p{color:b}", secondP, "a"},
  };
  for (const auto& [css, node, expected] : cases) {
    platform::HtmlStyleSheet sheet;
    sheet.add(css, false);
    EXPECT_EQ(colourOf(sheet, *node), expected) << css;
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
}

}  // namespace
