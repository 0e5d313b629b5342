/*
 * Builds the window that shows an alert and keeps its buttons in the alert's own order. The
 * constructor copies the alert and lays everything out once: button widths settle the window's
 * width, that width decides where the texts break, and the line counts then give the heights and
 * frames. Texts too tall for the screen go into a scrolled view that draws its own lines; shorter
 * ones become plain labels. The accessory view is only borrowed, so the destructor has to take it
 * out before the view tree is destroyed.
 */
#include "platform/sim/SimAlertWindow.h"

#include "platform/Appearance.h"
#include "platform/Bundle.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ImageView.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/sim/AlertLayoutMath.h"
#include "platform/sim/AppIconArt.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sim {
namespace {

constexpr double kAlertMessageFontSize = 13;
constexpr double kAlertInformativeFontSize = 11;

// Searches depth first, starting with `view` itself, so a field nested in an earlier subview wins
// over a later sibling. Returns null when no visible, editable field exists.
platform::TextField* firstEditableField(platform::View& view) {
  if (auto* field = dynamic_cast<platform::TextField*>(&view); field && field->isEditable() && !field->isHidden()) {
    return field;
  }
  for (const auto& child : view.subviews()) {
    if (auto* found = firstEditableField(*child)) return found;
  }
  return nullptr;
}

// The alert's own non-empty key wins; a missing or empty entry falls back to the defaults. With
// "Delete" and "Cancel" and no keys given, they get Return and Escape. A lone "Cancel" gets
// Return, because the first-button rule is tested before the title. `index` must be within
// `buttons`.
std::string alertButtonKey(const platform::Alert& alert, std::size_t index, bool returnTakenElsewhere) {
  if (index < alert.buttonKeyEquivalents.size() && !alert.buttonKeyEquivalents[index].empty()) {
    return alert.buttonKeyEquivalents[index];
  }
  if (index == 0 && !returnTakenElsewhere) return "\r";
  if (alert.buttons[index] == "Cancel") return "\x1b";
  return "";
}

double widestAlert() {
  const auto& displays = Desktop::shared().displays();
  const double display = displays.empty() ? 1440 : displays.front().frame.width();
  // The minimum width wins on a display too narrow to leave both margins.
  return std::max(AlertLayoutMath::kMinimumWidth, display - 2 * AlertLayoutMath::kMargin);
}

// An alert stays on its screen: it sits a third of the way down what it leaves free, so it is
// at most as tall as keeps a margin between its top and the bar.
double tallestAlert() {
  const auto& displays = Desktop::shared().displays();
  const double height = displays.empty() ? 900 : displays.front().frame.height();
  const double bar = displays.empty() ? 24 : displays.front().barHeight;
  // The gap above the alert is a third of the free height, so keeping it at least bar plus margin
  // means giving up three times that sum. If the margin were 20, a 900-point display with a
  // 24-point bar would allow 900 - 3 * 44 = 768, leaving 132 free and 44 above. The lower bound
  // keeps a small display from yielding a useless or negative height.
  return std::max(4 * AlertLayoutMath::kMinimumScrolledHeight, height - 3 * (bar + AlertLayoutMath::kMargin));
}

// The program's own icon, which the system shows on every alert: its bundle's, by the bundle's name.
platform::Icon programIcon() {
  const std::string name = platform::Bundle::main().infoString("CFBundleName").value_or("Quorvel");
  return platform::Icon{AppIconArt::applicationIcon(name, AlertLayoutMath::kIconSide), false, {}};
}

// Counts at least one line, so an empty message still takes up room, and rounds the total up
// rather than each line: three lines of 15.5 give 47.
double heightOfLines(std::size_t lines, const platform::Font& font) {
  return std::ceil(static_cast<double>(std::max<std::size_t>(lines, 1)) * platform::TextLayout::lineHeight(font));
}

// Texts too tall for the alert, in the scrolled area that holds them: each broken into lines
// once, and only the lines in view drawn, so a long text costs what its visible lines cost.
class ScrolledTexts final : public platform::View {
 public:
  struct Block {
    std::vector<std::string> lines;
    platform::Font font;
    double gapBefore = 0;
  };

  explicit ScrolledTexts(std::vector<Block> blocks) : blocks_(std::move(blocks)) {}

  // Must add up gaps and block heights just as `draw` advances `top`, or the last lines would fall
  // outside the view.
  double height() const {
    double total = 0;
    for (const Block& block : blocks_) total += block.gapBefore + heightOfLines(block.lines.size(), block.font);
    return total;
  }
  const std::vector<Block>& blocks() const { return blocks_; }
  // `draw` counts y downwards from the first line, which needs the origin at the top.
  bool isFlipped() const override { return true; }
  std::string describe() const override {
    std::size_t lines = 0;
    for (const Block& block : blocks_) lines += block.lines.size();
    return View::describe() + " scrolled texts, " + std::to_string(lines) + " lines";
  }

 protected:
  void draw(platform::Canvas& canvas) override {
    const platform::Rect visible = canvas.clipBounds();
    const platform::Color color = platform::Appearance::resolve(platform::NamedColor::label, effectiveAppearance());
    const double room = frame().width() - 2 * platform::TextField::kPadding;
    double top = 0;
    for (const Block& block : blocks_) {
      top += block.gapBefore;
      const double lineHeight = platform::TextLayout::lineHeight(block.font);
      const double ascent = platform::TextLayout::ascent(block.font);
      const double first = std::max(0.0, std::floor((visible.minY() - top) / lineHeight));
      for (auto i = static_cast<std::size_t>(first); i < block.lines.size(); ++i) {
        const double y = top + static_cast<double>(i) * lineHeight;
        if (y > visible.maxY()) break;
        // Centred, as the alert centres its texts.
        const double inset = std::max(0.0, (room - platform::TextLayout::width(block.lines[i], block.font)) / 2);
        canvas.drawText(block.lines[i], platform::Point{platform::TextField::kPadding + inset, y + ascent}, block.font,
                        color);
      }
      top += heightOfLines(block.lines.size(), block.font);
    }
  }

 private:
  std::vector<Block> blocks_;
};

}  // namespace

// The height of 120 is provisional; `build` sets the real content size. The "OK" goes into the
// window's own copy and must be there before `build`, since later code relies on at least one
// button.
AlertWindow::AlertWindow(const platform::Alert& alert)
    : ModalWindow(platform::Size{AlertLayoutMath::kMinimumWidth, 120}), alert_(alert) {
  // The system gives a button-less alert its "OK".
  if (alert_.buttons.empty()) alert_.buttons = {"OK"};
  build();
}

AlertWindow::~AlertWindow() {
  // The caller owns the accessory view: it leaves the window without being destroyed with it.
  if (accessoryLent_ && alert_.accessoryView) (void)alert_.accessoryView->removeFromSuperview().release();
}

// Buttons are created before anything is placed, because their natural widths are an input to the
// layout.
void AlertWindow::build() {
  auto& ground = setContentView(std::make_unique<ModalGround>());
  std::vector<std::unique_ptr<platform::Button>> made;
  std::vector<double> widths;
  // Return stays with the first button unless the alert gives it to another.
  bool returnTakenElsewhere = false;
  // Starts at 1 because a Return given explicitly to the first button takes it from nobody.
  for (std::size_t j = 1; j < alert_.buttonKeyEquivalents.size(); ++j) {
    if (alert_.buttonKeyEquivalents[j] == "\r") returnTakenElsewhere = true;
  }
  for (std::size_t i = 0; i < alert_.buttons.size(); ++i) {
    const int index = static_cast<int>(i);
    auto button = std::make_unique<platform::Button>(alert_.buttons[i], [this, index] { finish(index); });
    button->setKeyEquivalent(alertButtonKey(alert_, i, returnTakenElsewhere));
    widths.push_back(AlertLayoutMath::buttonWidth(button->intrinsicContentSize().width));
    made.push_back(std::move(button));
  }
  const platform::Size accessory = alert_.accessoryView ? alert_.accessoryView->frame().size : platform::Size{0, 0};
  const double width = AlertLayoutMath::width(widths, accessory.width, widestAlert());
  const double column = width - 2 * AlertLayoutMath::kMargin;

  const platform::Font messageFont{kAlertMessageFontSize, platform::FontWeight::bold};
  const platform::Font informativeFont{kAlertInformativeFontSize, platform::FontWeight::regular};
  // Leaves out the padding on both sides, the same room `ScrolledTexts::draw` centres its lines
  // in.
  const double textWidth = column - 2 * platform::TextField::kPadding;
  std::vector<std::string> messageLines = platform::TextLayout::wrap(alert_.messageText, messageFont, textWidth);
  std::vector<std::string> informativeLines;
  if (!alert_.informativeText.empty()) {
    informativeLines = platform::TextLayout::wrap(alert_.informativeText, informativeFont, textWidth);
  }
  const double messageHeight = heightOfLines(messageLines.size(), messageFont);
  // An absent informative text needs an explicit zero, since `heightOfLines` would give it one
  // line.
  const double informativeHeight = alert_.informativeText.empty() ? 0 : heightOfLines(informativeLines.size(), informativeFont);

  const auto frames = AlertLayoutMath::layOut(width, messageHeight, informativeHeight, accessory, widths, tallestAlert());
  setContentSize(frames.content);
  auto icon = std::make_unique<platform::ImageView>(programIcon());
  icon->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
  icon->setFrame(frames.icon);
  icon_ = &ground.addSubview(std::move(icon));
  if (frames.textsScroll) {
    std::vector<ScrolledTexts::Block> blocks;
    // The lines can be moved out here because their heights were measured above.
    blocks.push_back({std::move(messageLines), messageFont, 0});
    if (!informativeLines.empty()) blocks.push_back({std::move(informativeLines), informativeFont, AlertLayoutMath::kTextGap});
    auto texts = std::make_unique<ScrolledTexts>(std::move(blocks));
    texts->setFrameSize(platform::Size{column, texts->height()});
    auto scroll = std::make_unique<platform::ScrollView>(frames.message);
    scroll->setDrawsBackground(false);
    scroll->setHasVerticalScroller(true);
    scroll->setDocumentView(std::move(texts));
    ground.addSubview(std::move(scroll));
  } else {
    auto message = platform::TextField::wrappingLabel(alert_.messageText);
    message->setFont(messageFont);
    message->setAlignment(platform::TextAlignment::center);
    message->setPreferredMaxLayoutWidth(column);
    message->setFrame(frames.message);
    ground.addSubview(std::move(message));
    if (!alert_.informativeText.empty()) {
      auto informative = platform::TextField::wrappingLabel(alert_.informativeText);
      informative->setFont(informativeFont);
      informative->setAlignment(platform::TextAlignment::center);
      informative->setPreferredMaxLayoutWidth(column);
      informative->setFrame(frames.informative);
      ground.addSubview(std::move(informative));
    }
  }
  // A view that already sits in another tree is owned there: it cannot be lent as well.
  if (alert_.accessoryView && !alert_.accessoryView->superview()) {
    alert_.accessoryView->setFrameOrigin(frames.accessory.origin);
    // This second owner of the caller's view is what the destructor undoes with `release`;
    // `accessoryLent_` records that it has to.
    ground.addSubview(std::unique_ptr<platform::View>(alert_.accessoryView.get()));
    accessoryLent_ = true;
    firstField_ = firstEditableField(*alert_.accessoryView);
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    made[i]->setFrame(frames.buttons[i]);
    // Kept in the alert's order, so a position here is also the index that `finish` reports. The
    // pointers do not own: the content view does.
    buttons_.push_back(&ground.addSubview(std::move(made[i])));
  }
  // Done last, when the field is already in the window's view tree.
  if (firstField_) {
    makeFirstResponder(firstField_);
    firstField_->selectText();
  }
}

// With three buttons, 5 becomes 2 and -1 becomes 0. The upper bound is never below zero, as there
// is at least one button.
int AlertWindow::clampedButton(int index) const {
  return std::clamp(index, 0, static_cast<int>(buttons_.size()) - 1);
}

// Finds the cancel button by its Escape key, not its title, so a key set by the alert counts too.
// "Delete" and "Cancel" with default keys answer 1; a lone "OK" answers 0.
int AlertWindow::abortAnswer() const {
  for (std::size_t i = 0; i < alert_.buttons.size(); ++i) {
    if (buttons_[i]->keyEquivalent() == "\x1b") return static_cast<int>(i);
  }
  return static_cast<int>(buttons_.size()) - 1;
}

}  // namespace sim
