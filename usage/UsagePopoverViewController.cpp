/*
 * Builds the usage popover once and refills it from a model on each render. loadView creates the
 * fixed views and keeps plain pointers to them, while cards, headers and rows are made anew on
 * each render. render first sets texts, hidden flags and view lists, and relayout then reads that
 * state to place everything from the top down, so a change to what is shown needs a matching
 * change in the layout. Clicks leave through callbacks, each tested before it is called, and new
 * content comes back through another render.
 */
#include "usage/UsagePopoverViewController.h"

#include "app/FirstMouseButton.h"
#include "app/PanelSolidBase.h"
#include "app/PopoverTooltip.h"
#include "app/UnicodeText.h"
#include "platform/Button.h"
#include "platform/InputState.h"
#include "platform/Screen.h"
#include "platform/ScrollView.h"
#include "platform/SeparatorBox.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/VisualEffectView.h"
#include "platform/Window.h"
#include "usage/BreakdownBarsView.h"
#include "usage/BreakdownModelRowView.h"
#include "usage/HistoryRowView.h"
#include "usage/PillView.h"
#include "usage/RangePickerControl.h"
#include "app/SeverityColors.h"
#include "usage/SideAlignedButton.h"
#include "usage/SparklineView.h"
#include "usage/UsageCardView.h"
#include "usage/UsageNoticeView.h"
#include "usage/UsagePanelModel.h"
#include "usage/UsageViewParts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace usage {

namespace {

constexpr const char* kSeparator = "  \u00B7  ";
constexpr double kContentWidth = 282;

using platform::Rect;
using UsageViewParts::ceilWidth;
using UsageViewParts::removeAll;
using UsageViewParts::styledLabel;

// Every part present counts, an empty one too, as a plain join would.
std::string joined(const std::vector<std::string>& parts) { return UnicodeText::join(parts, kSeparator); }

// Group and provider headers: bold, spaced letters.
std::unique_ptr<platform::TextField> makeHeader(const std::string& text, double size, double kern, platform::NamedColor color) {
  return styledLabel(text, {size, platform::FontWeight::bold, kern}, color);
}

std::unique_ptr<platform::TextField> makeGroupHeader(const std::string& text) {
  return makeHeader(text, 12, 0.6, platform::NamedColor::label);
}

std::unique_ptr<platform::TextField> makeProviderHeader(const std::string& text) {
  return makeHeader(text, 11, 0.9, platform::NamedColor::controlAccent);
}

std::unique_ptr<platform::TextField> makeGroupSubtitle(const std::string& text) {
  auto label = styledLabel(text, {10.5, platform::FontWeight::regular}, platform::NamedColor::secondaryLabel);
  label->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  return label;
}

std::unique_ptr<platform::TextField> makeStatusTag(const std::string& text) {
  auto label = styledLabel(text, {10, platform::FontWeight::medium}, platform::NamedColor::secondaryLabel);
  label->setAlignment(platform::TextAlignment::right);
  // layoutCards fits the tag's frame to its text up to a limit; past that the text is cut without
  // an ellipsis.
  label->setLineBreakMode(platform::LineBreakMode::clipping);
  return label;
}

std::string groupTitle(AIUsageSection section) {
  return section == AIUsageSection::subscriptionUsage ? "Subscription Usage" : "API Usage";
}

std::string groupSubtitle(AIUsageSection section) {
  return section == AIUsageSection::subscriptionUsage ? "Automatic where available, otherwise manual"
                                                      : "Automatic from your API keys";
}

std::optional<platform::Icon> chevron(bool expanded) {
  return platform::SymbolCatalogue::symbol(expanded ? "chevron.down" : "chevron.right", 10, platform::FontWeight::semibold);
}

}  // namespace

// The popover's root: frosted, and flipped so frames read from the top.
class UsagePopoverViewController::FlippedView : public platform::VisualEffectView {
 public:
  using VisualEffectView::VisualEffectView;
  bool isFlipped() const override { return true; }
};

// The scroll view's document. Flipped as well, since relayout counts y downwards from 0 at the
// top.
class UsagePopoverViewController::FlippedDocView : public platform::View {
 public:
  bool isFlipped() const override { return true; }
};

UsagePopoverViewController::UsagePopoverViewController() = default;
UsagePopoverViewController::~UsagePopoverViewController() = default;

AIUsageSection UsagePopoverViewController::resolvedSection(const UsageCardModel& card) { return card.section(); }

std::string UsagePopoverViewController::resolvedProviderTitle(const UsageCardModel& card) { return card.providerTitle(); }

std::string UsagePopoverViewController::dataModeTag(const UsageCardModel& card) {
  switch (card.dataMode()) {
    case AIUsageDataMode::automaticLocal: return "Automatic \u00B7 Local";
    case AIUsageDataMode::automaticAPI: return "Automatic";
    case AIUsageDataMode::manual: return "Manual";
  }
  return {};
}

// Parts "a" and "b" with the window label "8 weeks" read "a   →   b   (8 weeks)"; with no parts
// the text falls back to "Weekly · 8 weeks".
std::string UsagePopoverViewController::trendCaptionText(const UsageHistoryModel& history) {
  const std::vector<std::string> parts = UsageViewParts::trendCaptionParts(history);
  if (parts.empty()) return "Weekly \u00B7 " + history.trendWindowLabel;
  return UnicodeText::join(parts, "   \u2192   ") + "   (" + history.trendWindowLabel + ")";
}

std::unique_ptr<platform::View> UsagePopoverViewController::loadView() {
  using platform::FontWeight;
  using platform::NamedColor;
  auto root = std::make_unique<FlippedView>(Rect::make(0, 0, kWidth, 220));
  root->setMaterial(platform::VisualMaterial::popover);
  root->setBlendingMode(platform::BlendingMode::behindWindow);
  root->setState(platform::VisualEffectState::active);
  // Put at the back so that the scroll view and the footer lie over it.
  root->addSubviewAtBack(std::make_unique<PanelSolidBase>(root->bounds()));

  auto doc = std::make_unique<FlippedDocView>();
  // The plain pointer is taken before ownership moves to the scroll view; this and the other view
  // pointers stay good only as long as the view tree holds the views.
  bodyDoc_ = doc.get();
  auto scroll = std::make_unique<platform::ScrollView>();
  scroll->setDrawsBackground(false);
  scroll->setHasVerticalScroller(true);
  bodyScroll_ = scroll.get();
  scroll->setDocumentView(std::move(doc));
  root->addSubview(std::move(scroll));

  auto subtitle = styledLabel("", {11, FontWeight::regular}, NamedColor::secondaryLabel);
  subtitle->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  subtitleField_ = &bodyDoc_->addSubview(std::move(subtitle));
  statusPill_ = &bodyDoc_->addSubview(std::make_unique<PillView>());
  auto notice = std::make_unique<UsageNoticeView>();
  notice->setHidden(true);
  platform::WeakRef<platform::ViewController> weak(this);
  // The weak reference is tested before a member is read, so a click that comes after the
  // controller is gone does nothing. The notice is not hidden here: that happens when a later
  // render has showExplainer off.
  notice->onDismiss = [this, weak] {
    if (weak.get() && onDismissExplainer) onDismissExplainer();
  };
  noticeView_ = &bodyDoc_->addSubview(std::move(notice));
  auto empty = styledLabel("", {12, FontWeight::regular}, NamedColor::secondaryLabel);
  empty->setAlignment(platform::TextAlignment::center);
  empty->setHidden(true);
  emptyField_ = &bodyDoc_->addSubview(std::move(empty));
  historyDivider_ = &bodyDoc_->addSubview(std::make_unique<platform::SeparatorBox>());

  auto history = std::make_unique<SideAlignedButton>(" History", SideAlignedButton::Side::left, [this] {
    if (onToggleHistory) onToggleHistory();
  });
  auto chevronImage = chevron(false);
  history->setImage(chevronImage);
  history->setAccessibilityLabel("History");
  history->setFont({12, FontWeight::semibold});
  history->setContentTintColor(platform::DynamicColor(NamedColor::controlAccent));
  historyButton_ = &bodyDoc_->addSubview(std::move(history));

  auto window = std::make_unique<SideAlignedButton>(" Open Window", SideAlignedButton::Side::right, [this] {
    if (onOpenHistoryWindow) onOpenHistoryWindow();
  });
  window->setImage(platform::SymbolCatalogue::symbol("macwindow", 10, FontWeight::semibold));
  window->setAccessibilityLabel("Open in Window");
  window->setFont({11, FontWeight::semibold});
  window->setContentTintColor(platform::DynamicColor(NamedColor::controlAccent));
  // renderHistory shows it whenever there is a history, expanded or not.
  window->setHidden(true);
  historyWindowButton_ = &bodyDoc_->addSubview(std::move(window));

  sparkline_ = &bodyDoc_->addSubview(std::make_unique<SparklineView>());
  trendCaption_ = &bodyDoc_->addSubview(styledLabel("", {11, FontWeight::regular}, NamedColor::secondaryLabel));
  sessionsHeader_ = &bodyDoc_->addSubview(styledLabel("RECENT SESSIONS", {10, FontWeight::semibold}, NamedColor::secondaryLabel));
  collectingField_ =
      &bodyDoc_->addSubview(styledLabel("History - Collecting\u2026", {11, FontWeight::regular}, NamedColor::secondaryLabel));
  breakdownHeader_ = &bodyDoc_->addSubview(styledLabel("BREAKDOWN", {10, FontWeight::semibold}, NamedColor::secondaryLabel));

  auto picker = std::make_unique<RangePickerControl>();
  picker->setSegmentStyle(platform::SegmentStyle::rounded);
  picker->setFont({11, FontWeight::regular});
  picker->setAction([this] { rangeChanged(); });
  for (int i = 0; i < picker->segmentCount(); ++i) picker->setWidth(38, i);
  rangePicker_ = &bodyDoc_->addSubview(std::move(picker));

  // The rounded design is not offered here; the plain semibold font stands in.
  breakdownTotalField_ = &bodyDoc_->addSubview(styledLabel("", {13, FontWeight::semibold}, NamedColor::label));
  breakdownSplitField_ = &bodyDoc_->addSubview(styledLabel("", {11, FontWeight::regular}, NamedColor::secondaryLabel));
  breakdownEmptyField_ = &bodyDoc_->addSubview(styledLabel("", {11, FontWeight::regular}, NamedColor::secondaryLabel));
  breakdownBars_ = &bodyDoc_->addSubview(std::make_unique<BreakdownBarsView>());

  // The divider and the footer buttons belong to the root, not to the scrolled document, so they
  // stay in place while the body scrolls.
  bottomDivider_ = &root->addSubview(std::make_unique<platform::SeparatorBox>());
  // The popover shows while another application stays in front: its buttons act on the click
  // that also brings it forward.
  const auto configureFooterButton = [&](const char* symbol, const std::string& title, std::function<void()> action) {
    auto button = std::make_unique<FirstMouseButton>(" " + title, std::move(action));
    button->setImage(platform::SymbolCatalogue::symbol(symbol, 10, FontWeight::regular));
    button->setAccessibilityLabel(title);
    button->setImagePosition(platform::ImagePosition::imageLeading);
    button->setBordered(false);
    button->setBezelStyle(platform::BezelStyle::regularSquare);
    button->setFont({11.5, FontWeight::regular});
    button->setContentTintColor(platform::DynamicColor(NamedColor::secondaryLabel));
    return &root->addSubview(std::move(button));
  };
  refreshButton_ = configureFooterButton("arrow.clockwise", "Refresh", [this] {
    if (onRefresh) onRefresh();
  });
  settingsButton_ = configureFooterButton("gearshape", "Settings", [this] {
    if (onSettings) onSettings();
  });
  quitButton_ = configureFooterButton("power", "Quit", [this] {
    if (onQuit) onQuit();
  });

  // One tooltip serves the picker, the bars and the cards and rows made later, so a single hideNow
  // covers them all.
  tooltip_ = std::make_shared<PopoverTooltip>();
  rangePicker_->setTooltip(tooltip_);
  breakdownBars_->setTooltip(tooltip_);
  return root;
}

void UsagePopoverViewController::viewWillDisappear() {
  if (tooltip_) tooltip_->hideNow();
}

// Changes no figures itself: it reports the chosen range's raw value, and the breakdown follows
// when a render brings new content. With no range selected nothing is reported.
void UsagePopoverViewController::rangeChanged() {
  if (tooltip_) tooltip_->hideNow();
  const auto range = rangePicker_->selectedRange();
  if (range && onSelectRange) onSelectRange(rawValue(*range));
}

// The order matters. The view must exist before its parts are touched, history_ must be set before
// the two functions that read it, and relayout comes last because it measures the texts and checks
// the hidden flags set above it.
void UsagePopoverViewController::render(const UsagePanelModel& model) {
  loadViewIfNeeded();
  tooltip_->hideNow();
  noticeView_->setHidden(!model.showExplainer);
  renderStatus(model);
  renderCards(model);
  // Kept as a copy, since relayout and the history functions read it instead of the model.
  history_ = model.history;
  renderHistory();
  renderBreakdown();
  relayout();
}

void UsagePopoverViewController::renderStatus(const UsagePanelModel& model) {
  // Neutral and ok share this colour; only warn and critical replace it. The pill's fill is the
  // text colour at 18 percent.
  platform::DynamicColor color = platform::NamedColor::secondaryLabel;
  if (model.statusHealth == Health::warn) color = SeverityColors::yellow();
  if (model.statusHealth == Health::critical) color = SeverityColors::red();
  statusPill_->fill = color.withAlphaComponent(0.18);
  statusPill_->field().setStringValue(model.statusText);
  statusPill_->field().setTextColor(color);
  statusPill_->setNeedsDisplay();
  statusPill_->layout();

  std::vector<std::string> head;
  if (model.planLabel) head.push_back(*model.planLabel);
  if (model.updatedText) head.push_back(*model.updatedText);
  // Head and note are also kept apart, so that fitSubtitle can put the note on a second line when
  // the joined text is too wide.
  subtitleHead_ = joined(head);
  subtitleNote_ = model.note;
  if (model.note) head.push_back(*model.note);
  subtitleField_->setStringValue(joined(head));
}

platform::TextField& UsagePopoverViewController::addHeaderLabel(std::unique_ptr<platform::TextField> label) {
  return bodyDoc_->addSubview(std::move(label));
}

// cards_, cardSections_ and cardProviders_ run in step by index, and layoutCards relies on it. An
// empty message wins over cards: cards_ then stays empty even if the model has some, which sends
// relayout down its branch without cards.
void UsagePopoverViewController::renderCards(const UsagePanelModel& model) {
  removeAll(cards_);
  cardSections_.clear();
  cardProviders_.clear();
  for (const auto& card : model.cards) {
    cardSections_.push_back(resolvedSection(card));
    cardProviders_.push_back(resolvedProviderTitle(card));
  }
  if (model.emptyMessage) {
    emptyField_->setStringValue(*model.emptyMessage);
    emptyField_->setHidden(false);
  } else {
    for (const auto& card : model.cards) {
      auto view = std::make_unique<UsageCardView>();
      view->setTooltip(tooltip_);
      view->configure(card);
      cards_.push_back(&bodyDoc_->addSubview(std::move(view)));
    }
    emptyField_->setHidden(true);
  }

  removeAll(groupTitleHeaders_);
  removeAll(groupSubtitleHeaders_);
  removeAll(providerHeaders_);
  removeAll(providerTagFields_);
  if (model.emptyMessage || model.cards.empty()) return;
  std::optional<AIUsageSection> previousSection;
  std::optional<std::string> previousProvider;
  // Headers are made at the same changes of section and provider at which layoutCards uses them
  // up, in the same order. Sections S, S, A with providers "X", "Y", "Y" give two group headers
  // and three provider headers.
  for (std::size_t i = 0; i < model.cards.size(); ++i) {
    const AIUsageSection section = cardSections_[i];
    const std::string& provider = cardProviders_[i];
    // An empty optional differs from every value, so the first card always opens a group.
    if (previousSection != section) {
      groupTitleHeaders_.push_back(&addHeaderLabel(makeGroupHeader(groupTitle(section))));
      groupSubtitleHeaders_.push_back(&addHeaderLabel(makeGroupSubtitle(groupSubtitle(section))));
      previousSection = section;
      // Forgotten so that a provider that goes on into the next section gets its header again
      // there.
      previousProvider.reset();
    }
    if (previousProvider != provider) {
      providerHeaders_.push_back(&addHeaderLabel(makeProviderHeader(provider)));
      // The tag speaks for the whole run of cards but is taken from its first card.
      providerTagFields_.push_back(&addHeaderLabel(makeStatusTag(dataModeTag(model.cards[i]))));
      previousProvider = provider;
    }
  }
}

void UsagePopoverViewController::renderHistory() {
  // Cleared before the early returns, so that no rows of an earlier render stay behind.
  removeAll(historyRows_);
  platform::View* const sectionViews[] = {historyDivider_, historyButton_,  historyWindowButton_, sparkline_,
                                          trendCaption_,   sessionsHeader_, collectingField_};
  if (!history_) {
    for (platform::View* view : sectionViews) view->setHidden(true);
    return;
  }
  const UsageHistoryModel& h = *history_;
  historyButton_->setImage(chevron(h.expanded));
  // A trend that holds only missing values counts as none, and its chart and caption stay hidden.
  const bool anyTrend = std::any_of(h.trend.begin(), h.trend.end(), [](const auto& value) { return value.has_value(); });
  // A collecting history places only its collecting line, so nothing else of it may show.
  const bool showTrend = h.expanded && !h.collecting && anyTrend;
  const bool showSessions = h.expanded && !h.collecting && !h.sessions.empty();
  historyDivider_->setHidden(false);
  historyButton_->setHidden(false);
  historyWindowButton_->setHidden(false);
  // layoutHistory asks the sparkline whether it is hidden, so this flag also decides whether room
  // is left for chart and caption.
  sparkline_->setHidden(!showTrend);
  trendCaption_->setHidden(!showTrend);
  collectingField_->setHidden(!(h.expanded && h.collecting));
  sessionsHeader_->setHidden(!showSessions);
  if (showTrend) {
    sparkline_->series = h.trend;
    sparkline_->setNeedsDisplay();
    trendCaption_->setStringValue(trendCaptionText(h));
  }
  if (!showSessions) return;
  for (const auto& session : h.sessions) {
    auto row = std::make_unique<HistoryRowView>();
    row->setTooltip(tooltip_);
    row->configure(session);
    historyRows_.push_back(&bodyDoc_->addSubview(std::move(row)));
  }
}

// Needs a history that is expanded, past collecting and has a breakdown; otherwise the fixed views
// are hidden and no rows are made. An empty breakdown still shows its header and picker, so that
// another range can be chosen.
void UsagePopoverViewController::renderBreakdown() {
  removeAll(breakdownRows_);
  platform::View* const views[] = {breakdownHeader_,     rangePicker_,         breakdownTotalField_,
                                   breakdownSplitField_, breakdownEmptyField_, breakdownBars_};
  const bool shown = history_ && history_->expanded && !history_->collecting && history_->breakdown;
  if (!shown) {
    for (platform::View* view : views) view->setHidden(true);
    return;
  }
  const UsageBreakdownDisplay& b = *history_->breakdown;
  rangePicker_->selectSegment(b.selectedIndex);
  breakdownHeader_->setHidden(false);
  rangePicker_->setHidden(false);
  breakdownTotalField_->setStringValue(b.totalText);
  breakdownSplitField_->setStringValue("Input " + b.inputText + " \u00B7 Output " + b.outputText + " \u00B7 Cache " + b.cacheText);
  breakdownTotalField_->setHidden(b.isEmpty);
  breakdownSplitField_->setHidden(b.isEmpty);
  breakdownBars_->setHidden(b.isEmpty);
  breakdownEmptyField_->setStringValue("No Usage In The " + b.rangeLabel + ".");
  breakdownEmptyField_->setHidden(!b.isEmpty);
  if (b.isEmpty) return;
  breakdownBars_->bars = b.days;
  breakdownBars_->setNeedsDisplay();
  for (const auto& modelRow : b.models) {
    auto row = std::make_unique<BreakdownModelRowView>();
    row->setTooltip(tooltip_);
    row->configure(modelRow);
    breakdownRows_.push_back(&bodyDoc_->addSubview(std::move(row)));
  }
}

// Chooses one line or two for the subtitle at the given width and returns its height, 14 or 28.
// Only when head and note are both there and do not fit side by side does the note move to a
// second line; a lone part that is too long is cut at the tail.
double UsagePopoverViewController::fitSubtitle(double width) {
  // Empty parts are left out here, since joined() would put a separator beside them.
  std::vector<std::string> parts;
  if (!subtitleHead_.empty()) parts.push_back(subtitleHead_);
  if (subtitleNote_ && !subtitleNote_->empty()) parts.push_back(*subtitleNote_);
  // Back to one line first: an earlier call may have left the field wrapping, and the width below
  // is measured for the one-line text.
  subtitleField_->setMaximumNumberOfLines(1);
  subtitleField_->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  subtitleField_->setStringValue(joined(parts));
  if (!subtitleNote_ || subtitleNote_->empty() || subtitleHead_.empty()) return 14;
  if (!(subtitleField_->intrinsicContentSize().width > width)) return 14;
  subtitleField_->setMaximumNumberOfLines(2);
  subtitleField_->setLineBreakMode(platform::LineBreakMode::wordWrapping);
  subtitleField_->setStringValue(subtitleHead_ + "\n" + *subtitleNote_);
  return 28;
}

// Places the headers and cards from y down and returns the bottom of the last card. a and p count
// the group and provider headers used so far. With one card, no subtitle shown and y at 12, the
// group title sits at 12, the line under it at 30, the provider header at 49 and the card at 69;
// the result is 109.
double UsagePopoverViewController::layoutCards(double y, double pillWidth, bool subtitleShown) {
  std::size_t a = 0;
  std::size_t p = 0;
  std::optional<AIUsageSection> previousSection;
  std::optional<std::string> previousProvider;
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const AIUsageSection s = i < cardSections_.size() ? cardSections_[i] : AIUsageSection::subscriptionUsage;
    const std::string t = i < cardProviders_.size() ? cardProviders_[i] : std::string();
    const bool newSection = previousSection != s;
    if (newSection && a < groupTitleHeaders_.size()) {
      // Adds to the 7 already left under the last card, so groups stand 21 apart.
      if (i > 0) y += 14;
      // The first group title shares its line with the status pill. A pill 70 wide starts at 226
      // and ends at 296, and the title is 204 wide and ends at 220.
      if (a == 0) {
        groupTitleHeaders_[a]->setFrame(Rect::make(16, y, kContentWidth - pillWidth - 8, 17));
        statusPill_->setFrame(Rect::make(296 - pillWidth, y, pillWidth, 16));
      } else {
        groupTitleHeaders_[a]->setFrame(Rect::make(16, y, kContentWidth, 17));
      }
      y += 18;
      groupSubtitleHeaders_[a]->setFrame(Rect::make(16, y, kContentWidth, 13));
      y += 13;
      if (a == 0 && subtitleShown) {
        y += 3;
        const double h = fitSubtitle(kContentWidth);
        subtitleField_->setFrame(Rect::make(16, y, kContentWidth, h));
        y += h;
      }
      y += 6;
      ++a;
    }
    const bool newProvider = newSection || previousProvider != t;
    if (newProvider && p < providerHeaders_.size()) {
      if (!newSection) y += 9;
      // The tag takes its measured width plus 2, at most 155.1, and the header gets the rest: text
      // 60 wide gives a tag from 234 to 296 and a header 212 wide.
      const double tw = std::min(ceilWidth(*providerTagFields_[p]) + 2, 155.1);
      providerHeaders_[p]->setFrame(Rect::make(16, y, std::max(kContentWidth - tw - 8, 10.0), 15));
      providerTagFields_[p]->setFrame(Rect::make(296 - tw, y, tw, 15));
      y += 20;
      ++p;
    }
    previousSection = s;
    previousProvider = t;
    cards_[i]->setNeedsDisplay();
    cards_[i]->setFrame(Rect::make(hPad_, y, kContentWidth, 40));
    cards_[i]->layout();
    y += 47;
  }
  return y - 7;
}

// Expects history_ to be set; relayout checks it. Hidden flags and row lists come from
// renderHistory and renderBreakdown, so those must have run for the same history.
double UsagePopoverViewController::layoutHistory(double y) {
  const UsageHistoryModel& h = *history_;
  historyDivider_->setFrame(Rect::make(0, y, kWidth, 1));
  y += 7;
  // With the window button shown, the history button covers 10 to 176 and the window button 180 to
  // 296; without it the history button alone reaches 296.
  const double ww = historyWindowButton_->isHidden() ? 0 : 120;
  historyButton_->setFrame(Rect::make(10, y, 286 - ww, 22));
  if (!historyWindowButton_->isHidden()) historyWindowButton_->setFrame(Rect::make(300 - ww, y, ww - 4, 22));
  y += 22;
  if (h.expanded && h.collecting) {
    y += 4;
    collectingField_->setFrame(Rect::make(hPad_, y, kContentWidth, 18));
    y += 18;
  } else if (h.expanded) {
    if (!sparkline_->isHidden()) {
      y += 6;
      sparkline_->setFrame(Rect::make(hPad_, y, kContentWidth, 42));
      y += 46;
      trendCaption_->setFrame(Rect::make(hPad_, y, kContentWidth, 14));
      y += 22;
    }
    if (!historyRows_.empty()) {
      y += 2;
      sessionsHeader_->setFrame(Rect::make(hPad_, y, kContentWidth, 13));
      y += 17;
      for (HistoryRowView* row : historyRows_) {
        row->setFrame(Rect::make(hPad_, y, kContentWidth, 32));
        row->layout();
        y += 32;
      }
    }
    // Agrees with the test in renderBreakdown, because this branch is already expanded and not
    // collecting.
    if (h.breakdown) {
      y += 10;
      breakdownHeader_->setFrame(Rect::make(hPad_, y + 4, 154, 13));
      rangePicker_->setFrame(Rect::make(174, y, 122, 20));
      y += 26;
      if (h.breakdown->isEmpty) {
        breakdownEmptyField_->setFrame(Rect::make(hPad_, y, kContentWidth, 16));
        y += 16;
      } else {
        breakdownTotalField_->setFrame(Rect::make(hPad_, y, kContentWidth, 18));
        y += 20;
        breakdownSplitField_->setFrame(Rect::make(hPad_, y, kContentWidth, 14));
        y += 20;
        for (BreakdownModelRowView* row : breakdownRows_) {
          row->setFrame(Rect::make(hPad_, y, kContentWidth, 22));
          row->layout();
          y += 22;
        }
        y += 4;
        breakdownBars_->setFrame(Rect::make(hPad_, y, kContentWidth, 58));
        y += 58;
      }
    }
  }
  return y + 8;
}

void UsagePopoverViewController::relayout() {
  // A text 53.2 wide gives 54 plus 16, so a pill of 70.
  const double pw = std::ceil(statusPill_->field().intrinsicContentSize().width) + 16;
  const bool subtitleShown = !subtitleField_->stringValue().empty();
  double y = 12;
  if (!noticeView_->isHidden()) {
    // The sum mirrors UsageNoticeView::layout: the body starts at 30, then come a gap of 6, a
    // button of 16 and 10 below. A body 70 high makes 132, and the content below then starts at
    // 156. A change there must be made here too.
    const double nh = noticeView_->bodyHeight(kContentWidth) + 30 + 6 + 16 + 10;
    noticeView_->setFrame(Rect::make(hPad_, 12, kContentWidth, nh));
    noticeView_->layout();
    noticeView_->setNeedsDisplay();
    y = 12 + nh + 12;
  }
  if (!cards_.empty()) {
    y = layoutCards(y, pw, subtitleShown);
  } else {
    // Without cards there is no group title, so the pill stands alone at the right and the
    // subtitle goes below it, kept as narrow as the space left of the pill.
    statusPill_->setFrame(Rect::make(296 - pw, y, pw, 16));
    if (subtitleShown) {
      const double w = kContentWidth - pw - 8;
      const double h = fitSubtitle(w);
      subtitleField_->setFrame(Rect::make(16, y + 20, w, h));
      y += h + 28;
    } else {
      y += 22;
    }
    emptyField_->setFrame(Rect::make(hPad_, y, kContentWidth, 38));
    y += 38;
  }
  // Runs again after renderStatus because the pill's frame has been set since.
  statusPill_->layout();
  y += 10;
  if (history_) y = layoutHistory(y);

  const double ch = y;
  // The document keeps its full height and the scroll view shows at most the screen's share: 900
  // of content under a limit of 700 gives a body of 700, the divider at 700 and the buttons at
  // 705.
  const double bh = std::min(maxBodyHeight(), ch);
  bodyDoc_->setFrame(Rect::make(0, 0, kWidth, ch));
  bodyScroll_->setFrame(Rect::make(0, 0, kWidth, bh));
  bottomDivider_->setFrame(Rect::make(0, bh, kWidth, 1));
  const double fy = bh + 5;
  const double third = kWidth / 3;
  refreshButton_->setFrame(Rect::make(0, fy, third, 30));
  settingsButton_->setFrame(Rect::make(third, fy, third, 30));
  quitButton_->setFrame(Rect::make(2 * third, fy, third, 30));
  view().setFrameSize({kWidth, bh + kFooterHeight});
  preferredContentSize_ = {kWidth, bh + kFooterHeight};
  // Called last, so the receiver finds the frames and the preferred size already up to date.
  if (onResize) onResize(preferredContentSize_);
}

// Tries the window's own screen, then the one under the mouse, then the main screen. The view has
// no window to ask until it is placed in one.
double UsagePopoverViewController::maxBodyHeight() const {
  std::optional<platform::Screen> screen;
  if (const platform::Window* window = const_cast<UsagePopoverViewController*>(this)->view().window()) screen = window->screen();
  if (!screen) {
    const platform::Point mouse = platform::InputState::mouseLocation();
    for (const platform::Screen& candidate : platform::Screens::all()) {
      if (candidate.frame.contains(mouse)) {
        screen = candidate;
        break;
      }
    }
  }
  if (!screen) screen = platform::Screens::main();
  // With no screen at all there is nothing to limit the body, so the content's height decides.
  if (!screen) return std::numeric_limits<double>::max();
  // Leaves out the footer and 40 more; the floor of 160 keeps a scrollable piece of body on a very
  // low screen.
  return std::max(screen->visibleFrame.height() - 40 - kFooterHeight, 160.0);
}

}  // namespace usage
