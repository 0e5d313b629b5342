/*
 * Drives the popover's view controller with hand-made models and checks what it lays out, without
 * a tracker behind it. Control runs one way: render takes a complete model, replaces the rows and
 * headers and reports the new size, while buttons only call back and change nothing until the next
 * render. Most tests therefore render, change one field of the model and render again on the same
 * controller, which also shows that nothing stale is left. The helpers at the top build minimal
 * valid models for this.
 */
#include "usage/UsagePopoverViewController.h"

#include "app/PopoverTooltip.h"
#include "platform/Button.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "tests/support/TestWorld.h"
#include "usage/BreakdownBarsView.h"
#include "usage/BreakdownModelRowView.h"
#include "usage/HistoryRowView.h"
#include "usage/PillView.h"
#include "usage/RangePickerControl.h"
#include "app/SeverityColors.h"
#include "usage/SparklineView.h"
#include "usage/UsageCardView.h"
#include "usage/UsageNoticeView.h"
#include "usage/UsagePanelModel.h"

#include <gtest/gtest.h>

using namespace usage;
using platform::Rect;

namespace {

UsageCardModel card(UsageProviderKind group, std::string label) {
  UsageCardModel model;
  model.symbol = "calendar";
  model.label = std::move(label);
  model.bigNumber = "10%";
  model.caption = "Used";
  model.fraction = 0.1;
  model.group = group;
  return model;
}

// The explainer is off by default, because the notice sits at the top and would push down every
// position the tests compare.
UsagePanelModel panel(std::vector<UsageCardModel> cards) {
  UsagePanelModel model;
  model.statusText = "HEALTHY";
  model.statusHealth = Health::ok;
  model.cards = std::move(cards);
  model.showExplainer = false;
  return model;
}

std::vector<std::string> texts(const std::vector<platform::TextField*>& fields) {
  std::vector<std::string> out;
  for (const auto* field : fields) out.push_back(field->stringValue());
  return out;
}

// Fills in every part of the history whatever the flag says. A collapsed section that shows
// nothing is then hidden by the flag and not for lack of data.
UsageHistoryModel history(bool expanded) {
  UsageHistoryModel model;
  model.expanded = expanded;
  model.collecting = false;
  model.trend = {std::nullopt, 10, 20};
  model.trendWindowLabel = "7 days";
  model.weeklyThenText = "5%";
  model.weeklyNowText = "20%";
  model.sessions = {{"Today", "1k", "9%", "1% wk", 0.09, true, 2}};
  UsageBreakdownDisplay breakdown;
  breakdown.rangeLabel = "Last 7 Days";
  // The raw number of the seven-day range, in line with the range label above it.
  breakdown.selectedIndex = 2;
  breakdown.totalText = "12k Tokens";
  breakdown.isEmpty = false;
  breakdown.inputText = "8k";
  breakdown.outputText = "2k";
  breakdown.cacheText = "2k";
  breakdown.models = {{"Sonnet", "12k", 1}};
  breakdown.days = {{"Mon", "12k", 1, false}};
  model.breakdown = breakdown;
  return model;
}

class UsagePopoverViewControllerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Records each size the controller reports, so tests can look at the last one after a render.
    vc.onResize = [this](platform::Size size) { resized.push_back(size); };
  }
  UsagePopoverViewController vc;
  std::vector<platform::Size> resized;
};

TEST_F(UsagePopoverViewControllerTest, GroupsCardsBySectionAndProviderInModelOrder) {
  // The section follows from the provider: Claude and Codex count as subscriptions, Copilot as API
  // usage. No card here overrides that.
  vc.render(panel({card(UsageProviderKind::claude, "SESSION"), card(UsageProviderKind::claude, "WEEKLY"),
                   card(UsageProviderKind::codex, "CODEX 5H"), card(UsageProviderKind::copilot, "SPEND")}));
  EXPECT_EQ(texts(vc.groupTitleHeaders()), (std::vector<std::string>{"Subscription Usage", "API Usage"}));
  EXPECT_EQ(texts(vc.groupSubtitleHeaders()), (std::vector<std::string>{"Automatic where available, otherwise manual",
                                                                          "Automatic from your API keys"}));
  EXPECT_EQ(texts(vc.providerHeaders()), (std::vector<std::string>{"CLAUDE", "CODEX", "COPILOT"}));
  EXPECT_EQ(texts(vc.providerTagFields()),
            (std::vector<std::string>{"Automatic \u00B7 Local", "Automatic \u00B7 Local", "Automatic"}));
  ASSERT_EQ(vc.cards().size(), 4u);
  // Header 12, subtitle 30, provider 49, cards at 69 and 116; CODEX 9 pt lower than a card step.
  EXPECT_EQ(vc.groupTitleHeaders()[0]->frame().minY(), 12);
  EXPECT_EQ(vc.providerHeaders()[0]->frame().minY(), 49);
  EXPECT_EQ(vc.cards()[0]->frame(), Rect::make(14, 69, 282, 40));
  // A card is 40 high with 7 points below it, a step of 47. The next provider header therefore
  // starts at 116 + 47 + 9 = 172, and its card 20 lower.
  EXPECT_EQ(vc.cards()[1]->frame().minY(), 116);
  EXPECT_EQ(vc.providerHeaders()[1]->frame().minY(), 116 + 47 + 9);
  EXPECT_EQ(vc.cards()[2]->frame().minY(), 172 + 20);
  // 14 more before the API group.
  EXPECT_EQ(vc.groupTitleHeaders()[1]->frame().minY(), 192 + 47 + 14);

  // The pill sits on the first header's line, right-aligned to 296.
  const Rect pill = vc.statusPill().frame();
  EXPECT_EQ(pill.minY(), 12);
  EXPECT_EQ(pill.maxX(), 296);
  // The first title gives way to the pill: it gets the full 282 less the pill's width and a gap of
  // 8, so the two can't overlap.
  EXPECT_EQ(vc.groupTitleHeaders()[0]->frame().width(), 282 - pill.width() - 8);
}

TEST_F(UsagePopoverViewControllerTest, ASectionOrProviderComingBackGetsItsHeaderAgain) {
  // The card still belongs to the Claude group, but its overrides move it to the API section, tag
  // it as manual and give it another provider title.
  UsageCardModel overridden = card(UsageProviderKind::claude, "PLAN");
  overridden.sectionOverride = AIUsageSection::apiUsage;
  overridden.dataModeOverride = AIUsageDataMode::manual;
  overridden.providerTitleOverride = "CURSOR";
  // Cards are never reordered or merged. A header is drawn whenever section or provider differs
  // from the card before, so Claude and API usage each appear twice.
  vc.render(panel({card(UsageProviderKind::claude, "SESSION"), card(UsageProviderKind::copilot, "SPEND"),
                   card(UsageProviderKind::claude, "WEEKLY"), overridden}));
  EXPECT_EQ(texts(vc.groupTitleHeaders()),
            (std::vector<std::string>{"Subscription Usage", "API Usage", "Subscription Usage", "API Usage"}));
  EXPECT_EQ(texts(vc.providerHeaders()), (std::vector<std::string>{"CLAUDE", "COPILOT", "CLAUDE", "CURSOR"}));
  EXPECT_EQ(vc.providerTagFields().back()->stringValue(), "Manual");

  // A new render replaces every header and card.
  vc.render(panel({card(UsageProviderKind::codex, "CODEX WK")}));
  EXPECT_EQ(texts(vc.providerHeaders()), (std::vector<std::string>{"CODEX"}));
  EXPECT_EQ(vc.cards().size(), 1u);
  // 17 subviews stay from render to render. This model adds one card, a provider header with its
  // tag and a section title with its subtitle. A larger count would mean leftovers from the first
  // render.
  EXPECT_EQ(vc.bodyDoc().subviews().size(), 17u + 1 + 2 + 2);
}

TEST_F(UsagePopoverViewControllerTest, PillColourFollowsHealth) {
  // One model is rendered repeatedly with a different health each time, so each colour must fully
  // replace the one before.
  UsagePanelModel model = panel({card(UsageProviderKind::claude, "SESSION")});
  model.statusHealth = Health::warn;
  model.statusText = "WARNING";
  vc.render(model);
  // A warning is yellow: the dark tone under aqua, the system yellow under dark aqua.
  const platform::DynamicColor text = vc.statusPill().field().textColor();
  EXPECT_EQ(text, SeverityColors::yellow());
  EXPECT_EQ(text.resolve(platform::AppearanceName::aqua), platform::Color::rgb(140, 112, 0));
  EXPECT_EQ(text.resolve(platform::AppearanceName::darkAqua),
            platform::Appearance::resolve(platform::NamedColor::systemYellow, platform::AppearanceName::darkAqua));
  // The fill is the text colour at an alpha of 0.18. It has to stay a dynamic colour, so that it
  // still resolves separately for light and dark.
  EXPECT_EQ(vc.statusPill().fill, SeverityColors::yellow().withAlphaComponent(0.18));
  EXPECT_EQ(vc.statusPill().fill.resolve(platform::AppearanceName::aqua), platform::Color::rgb(140, 112, 0, 0.18));
  model.statusHealth = Health::critical;
  vc.render(model);
  EXPECT_EQ(vc.statusPill().field().textColor().resolve(platform::AppearanceName::aqua),
            platform::Color::rgb(215, 0, 21));
  EXPECT_EQ(vc.statusPill().fill, SeverityColors::red().withAlphaComponent(0.18));
  model.statusHealth = Health::ok;
  vc.render(model);
  // Healthy uses the same grey as neutral; only warning and critical bring colour into the pill.
  EXPECT_EQ(vc.statusPill().field().textColor(), platform::DynamicColor(platform::NamedColor::secondaryLabel));
  // The grey pill is the secondary label colour at alpha 0.18, not at its own half alpha times 0.18.
  EXPECT_EQ(vc.statusPill().fill.resolve(platform::AppearanceName::aqua), platform::Color::black(0.18));
  EXPECT_EQ(vc.statusPill().fill.resolve(platform::AppearanceName::darkAqua), platform::Color::white(0.18));
  model.statusHealth = Health::neutral;
  vc.render(model);
  EXPECT_EQ(vc.statusPill().field().textColor(), platform::DynamicColor(platform::NamedColor::secondaryLabel));
}

TEST_F(UsagePopoverViewControllerTest, SubtitleTakesOneLineOrSplitsHeadAndNote) {
  UsagePanelModel model = panel({card(UsageProviderKind::claude, "SESSION")});
  model.planLabel = "Max";
  model.updatedText = "Updated 9:41";
  model.note = "Live";
  vc.render(model);
  EXPECT_EQ(vc.subtitleField().stringValue(), "Max  \u00B7  Updated 9:41  \u00B7  Live");
  EXPECT_EQ(vc.subtitleField().frame(), Rect::make(16, 46, 282, 14));
  // The extra line moves the first provider header from 49 to 66, so it costs 17 points. It is
  // only laid out when the model has text for it.
  EXPECT_EQ(vc.providerHeaders()[0]->frame().minY(), 66);

  // This note is too long to fit beside the head, so it moves to a second line. The separator
  // between the two becomes the line break.
  model.note = "Showing the last real value until the live probe answers again";
  vc.render(model);
  EXPECT_EQ(vc.subtitleField().stringValue(), "Max  \u00B7  Updated 9:41\n" + *model.note);
  EXPECT_EQ(vc.subtitleField().frame().height(), 28);
  EXPECT_EQ(vc.subtitleField().maximumNumberOfLines(), 2);

  // A blank plan label is still a part of the head, separator and all.
  model.planLabel = "";
  // Present and blank is not the same as absent: only a part without a value is left out of the
  // join.
  model.note.reset();
  vc.render(model);
  EXPECT_EQ(vc.subtitleField().stringValue(), "  \u00B7  Updated 9:41");

  // Without a note a long head stays on one truncated line.
  model.note.reset();
  // The split happens only between head and note. With no note there is nowhere to break, so 120
  // characters still take one line of 14 points.
  model.planLabel = std::string(120, 'x');
  vc.render(model);
  EXPECT_EQ(vc.subtitleField().frame().height(), 14);
  EXPECT_EQ(vc.subtitleField().maximumNumberOfLines(), 1);
}

TEST_F(UsagePopoverViewControllerTest, EmptyMessageReplacesCardsAndHeaders) {
  // The model keeps its card on purpose: the message has to win over cards that are still there.
  UsagePanelModel model = panel({card(UsageProviderKind::claude, "SESSION")});
  model.emptyMessage = "No Providers In The Dropdown";
  vc.render(model);
  EXPECT_TRUE(vc.cards().empty());
  EXPECT_TRUE(vc.groupTitleHeaders().empty());
  EXPECT_TRUE(vc.providerHeaders().empty());
  EXPECT_FALSE(vc.emptyField().isHidden());
  EXPECT_EQ(vc.emptyField().frame(), Rect::make(14, 34, 282, 38));
  // The pill's line, the 38-point message and 10 below it.
  EXPECT_EQ(resized.back(), (platform::Size{310, 82 + 43}));

  // No cards and no message still reserve the hidden line.
  vc.render(panel({}));
  // The field is hidden but its height still counts, so the popover has the same size with and
  // without the message.
  EXPECT_TRUE(vc.emptyField().isHidden());
  EXPECT_EQ(resized.back(), (platform::Size{310, 82 + 43}));
}

TEST_F(UsagePopoverViewControllerTest, HistorySectionShowsOnlyWhatTheModelSays) {
  UsagePanelModel model = panel({card(UsageProviderKind::claude, "SESSION")});
  // The section starts collapsed, with all its content already in the model.
  model.history = history(false);
  vc.render(model);
  // Collapsed: the row with the chevron and "Open Window", nothing else.
  EXPECT_FALSE(vc.historyButton().isHidden());
  EXPECT_EQ(vc.historyButton().image()->symbolName, "chevron.right");
  // Its right edge is 180 + 116 = 296, the same as the pill's.
  EXPECT_EQ(vc.historyWindowButton().frame(), Rect::make(180, vc.historyButton().frame().minY(), 116, 22));
  EXPECT_TRUE(vc.sparkline().isHidden());
  EXPECT_TRUE(vc.historyRows().empty());
  EXPECT_TRUE(vc.rangePicker().isHidden());
  // Kept for the expanded checks below: the row must stay where it is while the content opens
  // underneath.
  const double rowBottom = vc.historyButton().frame().maxY();
  EXPECT_EQ(vc.bodyDoc().frame().height(), rowBottom + 8);

  // Pressing History only calls back; the view waits for the next model.
  int toggles = 0;
  // The counter shows that the press got through, so an unchanged chevron means the view is
  // waiting and not that the click was lost.
  vc.onToggleHistory = [&] { ++toggles; };
  vc.historyButton().performClick();
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(vc.historyButton().image()->symbolName, "chevron.right");

  model.history = history(true);
  vc.render(model);
  EXPECT_EQ(vc.historyButton().image()->symbolName, "chevron.down");
  EXPECT_FALSE(vc.sparkline().isHidden());
  EXPECT_EQ(vc.sparkline().frame(), Rect::make(14, rowBottom + 6, 282, 42));
  EXPECT_EQ(vc.trendCaption().stringValue(), "5%   \u2192   Now \u00B7 20%   (7 days)");
  ASSERT_EQ(vc.historyRows().size(), 1u);
  ASSERT_EQ(vc.breakdownRows().size(), 1u);
  EXPECT_EQ(vc.breakdownSplitField().stringValue(), "Input 8k \u00B7 Output 2k \u00B7 Cache 2k");
  // Comes from the selectedIndex of 2 in the model. In this picker the seven-day range has the
  // same number and position.
  EXPECT_EQ(vc.rangePicker().selectedSegment(), 2);
  EXPECT_EQ(vc.breakdownBars().frame().height(), 58);
  // The bars are the last item, and the body ends 8 points below whatever comes last.
  EXPECT_EQ(vc.bodyDoc().frame().height(), vc.breakdownBars().frame().maxY() + 8);

  // Every trend value absent: no sparkline; the sessions follow the History row.
  model.history->trend = {std::nullopt, std::nullopt};
  // Without a sparkline and its caption the session header moves up to 2 points below the row, so
  // hidden parts leave no gap.
  vc.render(model);
  EXPECT_TRUE(vc.sparkline().isHidden());
  EXPECT_EQ(vc.sessionsHeader().frame().minY(), rowBottom + 2);

  // An empty range: header, picker and the message only.
  model.history->breakdown->isEmpty = true;
  // The breakdown still holds its models and days; the empty flag alone must hide them.
  vc.render(model);
  EXPECT_FALSE(vc.breakdownEmptyField().isHidden());
  EXPECT_EQ(vc.breakdownEmptyField().stringValue(), "No Usage In The Last 7 Days.");
  EXPECT_TRUE(vc.breakdownTotalField().isHidden());
  EXPECT_TRUE(vc.breakdownBars().isHidden());
  EXPECT_TRUE(vc.breakdownRows().empty());
}

TEST_F(UsagePopoverViewControllerTest, CollectingHistoryShowsOnlyItsLineEvenWithStaleContent) {
  UsagePanelModel model = panel({card(UsageProviderKind::claude, "SESSION")});
  model.history = history(true);
  vc.render(model);
  // The flag is set on a model that is expanded and full, after that content has been on screen.
  // Everything shown a moment ago has to go, and the height must shrink to the single line.
  model.history->collecting = true;
  vc.render(model);
  EXPECT_FALSE(vc.collectingField().isHidden());
  EXPECT_EQ(vc.collectingField().stringValue(), "History - Collecting\u2026");
  EXPECT_TRUE(vc.sparkline().isHidden());
  EXPECT_TRUE(vc.trendCaption().isHidden());
  EXPECT_TRUE(vc.sessionsHeader().isHidden());
  EXPECT_TRUE(vc.historyRows().empty());
  EXPECT_TRUE(vc.rangePicker().isHidden());
  EXPECT_TRUE(vc.breakdownBars().isHidden());
  EXPECT_EQ(vc.bodyDoc().frame().height(), vc.collectingField().frame().maxY() + 8);
}

TEST_F(UsagePopoverViewControllerTest, TallContentScrollsUnderAScreenBoundBody) {
  // 30 cards at 47 points each need 1410, well above the 793 the body may take.
  std::vector<UsageCardModel> cards(30, card(UsageProviderKind::claude, "WEEKLY"));
  vc.render(panel(cards));
  // The display is 900 high with a 24-point bar: 876 − 83.
  EXPECT_EQ(vc.bodyScroll().frame().height(), 793);
  EXPECT_GT(vc.bodyDoc().frame().height(), 793);
  // The popover is the body plus 43 points for the button strip, here and in the other size
  // checks. The strip is outside the scroll view, so the buttons stay in reach however long the
  // list is.
  EXPECT_EQ(resized.back(), (platform::Size{310, 793 + 43}));
  EXPECT_EQ(vc.preferredContentSize(), resized.back());
  // The buttons start 5 points below the body: 793 + 5 = 798.
  EXPECT_EQ(vc.refreshButton().frame().minY(), 798);
  // The strip is divided into three equal parts of the 310-point width, and Quit takes the last.
  EXPECT_EQ(vc.quitButton().frame().minX(), 2 * 310.0 / 3);
}

TEST_F(UsagePopoverViewControllerTest, ButtonsOnlyCallBackAndLeaveTheViewAsItIs) {
  std::vector<std::string> calls;
  vc.onRefresh = [&] { calls.push_back("refresh"); };
  vc.onSettings = [&] { calls.push_back("settings"); };
  vc.onQuit = [&] { calls.push_back("quit"); };
  vc.onOpenHistoryWindow = [&] { calls.push_back("window"); };
  vc.onDismissExplainer = [&] { calls.push_back("dismiss"); };
  // The callback passes the range's raw number, which is 2 for the third segment clicked below.
  vc.onSelectRange = [&](int raw) { calls.push_back("range " + std::to_string(raw)); };
  UsagePanelModel model = panel({card(UsageProviderKind::claude, "SESSION")});
  model.showExplainer = true;
  model.history = history(true);
  vc.render(model);
  EXPECT_FALSE(vc.noticeView().isHidden());
  EXPECT_EQ(vc.noticeView().frame().minY(), 12);
  vc.refreshButton().performClick();
  vc.settingsButton().performClick();
  vc.quitButton().performClick();
  vc.historyWindowButton().performClick();
  vc.noticeView().dismissButton().performClick();
  vc.rangePicker().performClick(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"refresh", "settings", "quit", "window", "dismiss", "range 2"}));
  // Dismissing only reports the wish. The notice stays until a model arrives with showExplainer
  // off.
  EXPECT_FALSE(vc.noticeView().isHidden());
  EXPECT_EQ(vc.refreshButton().title(), " Refresh");
  EXPECT_EQ(vc.settingsButton().image()->symbolName, "gearshape");
  EXPECT_EQ(vc.quitButton().image()->symbolName, "power");
}

// The caption is a static function of the model, so its forms are checked without building any
// views.
TEST(UsagePopoverCaption, TrendCaptionForms) {
  UsageHistoryModel h;
  h.trendWindowLabel = "7 days";
  // With neither value present, the caption names the metric and the window.
  EXPECT_EQ(UsagePopoverViewController::trendCaptionText(h), "Weekly \u00B7 7 days");
  h.weeklyNowText = "20%";
  EXPECT_EQ(UsagePopoverViewController::trendCaptionText(h), "Now \u00B7 20%   (7 days)");
  // A present text counts even when blank: a plain join keeps its separator.
  h.weeklyThenText = "";
  // The earlier value is blank but present, so the arrow is still written after an empty string.
  EXPECT_EQ(UsagePopoverViewController::trendCaptionText(h), "   \u2192   Now \u00B7 20%   (7 days)");
  h.weeklyNowText.reset();
  // Only the blank earlier value is left. It still counts as present, so this is the bare window
  // suffix and not the form used when both are absent.
  EXPECT_EQ(UsagePopoverViewController::trendCaptionText(h), "   (7 days)");
}

}  // namespace
