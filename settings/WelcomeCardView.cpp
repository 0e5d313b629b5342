#include "settings/WelcomeCardView.h"

#include "app/StatusIconGlyph.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "app/FirstMouseButton.h"
#include "settings/WelcomePageIndicator.h"

#include <algorithm>
#include <optional>

namespace {

using WelcomeFlow::CardState;
using Kind = WelcomeCardView::Illustration::Kind;

constexpr double kContentWidth = 400;
constexpr double kIllustrationHeight = 168;
constexpr double kIllustrationMinHeight = 132;

struct CardText {
  Kind kind;
  const char* title;
  const char* body;
  const char* footnote;
  const char* primary;
  const char* secondary;
  int dot;
};

CardText cardText(CardState state) {
  switch (state) {
    case CardState::welcome:
      return {Kind::moat, "A Calmer Menu Bar, Instantly.",
              "Quorvel Hides Other Apps' Icons Behind A \u2039 - Reveal Them Anytime.", "", "Tidy My Menu Bar", "Not Now", 0};
    case CardState::accessibilityPrime:
      return {Kind::shield, "Turn On Icon Hiding",
              "To Hide Other Apps' Icons, Quorvel Needs Accessibility.  It Only Reads The Menu Bar, And What It Reads "
              "Stays On Your Mac.",
              "", "Continue", "Not Now", 1};
    case CardState::accessibilityWaiting:
      return {Kind::waiting, "Waiting For Access\u2026", "", "", "", "", 1};
    case CardState::granted:
      return {Kind::granted, "Ready To Hide Icons", "Nothing Is Deleted - Open Them From The \u2039 Anytime.", "",
              "Continue", "", 2};
    case CardState::denied:
      return {Kind::settings, "No Rush", "No Problem - You Can Turn This On Anytime In Settings.", "",
              "Open Accessibility Settings\u2026", "Continue", 2};
    case CardState::aiWithNumber:
      return {Kind::gauge, "Your Usage, Right Now",
              "Quorvel Reads Your Claude And Codex Usage - Here's Your Number Right Now.",
              "Press \u2325Space For Quick Search.", "Continue", "", 3};
    case CardState::aiEmpty:
      return {Kind::gauge, "Your Usage, Right Now", "It'll Fill In As You Use Claude Code.",
              "Press \u2325Space For Quick Search.", "Continue", "", 3};
    case CardState::done:
      return {Kind::dockless, "You're All Set",
              "Quorvel Lives In Your Menu Bar - No Dock Icon Once This Window Closes.", "", "Start Using Quorvel",
              "Set Up Icon Hiding Now", 4};
  }
  return cardText(CardState::welcome);
}

std::unique_ptr<platform::TextField> label(double size, platform::FontWeight weight, platform::NamedColor colour,
                                           int lines) {
  auto field = platform::TextField::wrappingLabel("");
  field->setFont(platform::TextLayout::systemFont(size, weight));
  field->setTextColor(colour);
  field->setAlignment(platform::TextAlignment::center);
  field->setMaximumNumberOfLines(lines);
  field->setPreferredMaxLayoutWidth(kContentWidth);
  return field;
}

}  // namespace

WelcomeCardView::WelcomeCardView() : platform::View(platform::Rect::make(0, 0, 480, 560)) {
  auto glyph = std::make_unique<platform::ImageView>();
  platform::Icon hub = StatusIconGlyph::hubIcon(16);
  hub.isTemplate = true;
  glyph->setImage(hub);
  glyph->setContentTintColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  glyph->setHuggingPriority(1000, platform::Orientation::horizontal);
  glyph->setFrameSize(glyph->intrinsicContentSize());
  brandGlyph = &addSubview(std::move(glyph));
  auto wordmark = platform::TextField::label("Quorvel");
  wordmark->setFont(platform::TextLayout::systemFont(13, platform::FontWeight::semibold));
  wordmark->setTextColor(platform::NamedColor::secondaryLabel);
  wordmark->setFrameSize(wordmark->intrinsicContentSize());
  brandWordmark = &addSubview(std::move(wordmark));

  illustration = &addSubview(std::make_unique<Illustration>());
  titleField = &addSubview(label(20, platform::FontWeight::bold, platform::NamedColor::label, 2));
  bodyField = &addSubview(label(13, platform::FontWeight::regular, platform::NamedColor::secondaryLabel, 4));
  footnoteField = &addSubview(label(11, platform::FontWeight::regular, platform::NamedColor::secondaryLabel, 2));

  auto checkbox = platform::Button::checkBox("Launch Quorvel At Login");
  checkbox->setFont(platform::TextLayout::systemFont(12));
  checkbox->setToolTip("Start Quorvel each time you log in.  You can change this in Settings > General.");
  checkbox->setHidden(true);
  loginCheckbox = &addSubview(std::move(checkbox));

  auto primary = std::make_unique<FirstMouseButton>("");
  primary->setBezelStyle(platform::BezelStyle::rounded);
  primary->setKeyEquivalent("\r");
  primary->setAction([this] {
    if (onPrimary) onPrimary();
  });
  primaryButton = &addSubview(std::move(primary));

  auto secondary = std::make_unique<FirstMouseButton>("");
  secondary->setBezelStyle(platform::BezelStyle::inline_);
  secondary->setBordered(false);
  secondary->setFont(platform::TextLayout::systemFont(12));
  secondary->setAction([this] {
    if (onSecondary) onSecondary();
  });
  secondaryButton = &addSubview(std::move(secondary));

  pageIndicator = &addSubview(std::make_unique<WelcomePageIndicator>());
  setAccessibilityLabel("Quorvel Welcome");
  illustration->setAccessibilityLabel("");
  layout();
}

void WelcomeCardView::render(WelcomeFlow::CardState state, double aiFraction, const std::string& aiCenterText,
                             const std::string& aiPillText) {
  const CardText text = cardText(state);
  illustration->kind = text.kind;
  illustration->gaugeFraction = 0;
  illustration->centerText.clear();
  illustration->pillText.clear();
  if (state == CardState::aiWithNumber) {
    illustration->gaugeFraction = aiFraction;
    illustration->centerText = aiCenterText;
    illustration->pillText = aiPillText;
  } else if (state == CardState::aiEmpty) {
    illustration->centerText = "-";
  }
  illustration->setNeedsDisplay();

  titleField->setStringValue(text.title);
  bodyField->setStringValue(text.body);
  bodyField->setHidden(std::string_view(text.body).empty());
  footnoteField->setStringValue(text.footnote);
  footnoteField->setHidden(std::string_view(text.footnote).empty());

  const bool hasPrimary = !std::string_view(text.primary).empty();
  primaryButton->setTitle(text.primary);
  primaryButton->setHidden(!hasPrimary);
  primaryButton->setKeyEquivalent(hasPrimary && state != CardState::denied ? "\r" : "");
  secondaryButton->setTitle(text.secondary);
  secondaryButton->setContentTintColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  secondaryButton->setHidden(std::string_view(text.secondary).empty());
  loginCheckbox->setHidden(state != CardState::done);

  pageIndicator->setStepCount(5);
  pageIndicator->setCurrentStep(text.dot);

  const std::string_view body(text.body);
  std::string spoken(text.title);
  if (!body.empty()) {
    spoken.reserve(spoken.size() + 2 + body.size());
    spoken.push_back('.');
    spoken.push_back(' ');
    spoken.insert(spoken.end(), body.begin(), body.end());
  }
  setAccessibilityLabel(spoken);
  illustration->setAccessibilityLabel(text.title);
  layout();
}

void WelcomeCardView::didResize(platform::Size oldSize) {
  View::didResize(oldSize);
  layout();
}

// y runs upwards: the brand at the top, the texts under the picture around the middle, the
// buttons above the page dots at the foot.
void WelcomeCardView::layout() {
  const platform::Rect box = bounds();
  const double left = box.midX() - kContentWidth / 2;

  const platform::Size glyph = brandGlyph->fittingSize();
  const platform::Size mark = brandWordmark->fittingSize();
  const double brandHeight = std::max(glyph.height, mark.height);
  const double brandTop = box.maxY() - 24;
  const double brandLeft = box.midX() - (glyph.width + 6 + mark.width) / 2;
  brandGlyph->setFrame(platform::Rect::make(brandLeft, brandTop - brandHeight + (brandHeight - glyph.height) / 2,
                                            glyph.width, glyph.height));
  brandWordmark->setFrame(platform::Rect::make(brandLeft + glyph.width + 6,
                                               brandTop - brandHeight + (brandHeight - mark.height) / 2, mark.width,
                                               mark.height));
  const double brandBottom = brandTop - brandHeight;

  const platform::Size dots = pageIndicator->intrinsicContentSize();
  pageIndicator->setFrame(platform::Rect::make(box.midX() - dots.width / 2, 22, dots.width, dots.height));

  double bottom = 22 + dots.height + 20;
  for (platform::View* view : std::initializer_list<platform::View*>{secondaryButton, primaryButton, loginCheckbox}) {
    if (view->isHidden()) continue;
    const platform::Size size = view->fittingSize();
    view->setFrame(platform::Rect::make(box.midX() - size.width / 2, bottom, size.width, size.height));
    bottom += size.height + 8;
  }
  const double buttonsTop = bottom - 8;

  const auto height = [](const platform::View& view) { return view.isHidden() ? 0.0 : view.fittingSize().height; };
  const double texts = height(*titleField) + height(*bodyField) + height(*footnoteField);
  const int shownTexts = !titleField->isHidden() + !bodyField->isHidden() + !footnoteField->isHidden();
  // The picture gives way first when the room between brand and buttons is short.
  const double room = (brandBottom - 12) - (buttonsTop + 12);
  const double picture = std::clamp(room - texts - 10.0 * shownTexts, kIllustrationMinHeight, kIllustrationHeight);
  const double stack = picture + 10.0 * shownTexts + texts;
  // The stack's middle sits 6 pt above the card's (y runs upwards here).
  double top = std::min(box.midY() + 6 + stack / 2, brandBottom - 12);
  top = std::max(top, buttonsTop + 12 + stack);

  illustration->setFrame(platform::Rect::make(left, top - picture, kContentWidth, picture));
  top -= picture + 10;
  for (platform::TextField* field : {titleField, bodyField, footnoteField}) {
    const double h = height(*field);
    field->setFrame(platform::Rect::make(left, top - h, kContentWidth, h));
    if (h > 0) top -= h + 10;
  }
}
