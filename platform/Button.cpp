/*
 * Measures, draws and presses a button. A mouse click, the space bar and the key equivalent all
 * end in performClick, which changes the state before it runs the action. intrinsicContentSize and
 * draw each work out the title's width, the picture's size and the gap between them, so a change
 * to that layout has to be made in both. An attributed title is measured and drawn run by run,
 * with the button's own font filling in where a run has none.
 */
#include "platform/Button.h"

#include "platform/Event.h"
#include "platform/TableView.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kPushHeight = 21;
constexpr double kPushPadding = 13;  // each side of the title
constexpr double kCheckBoxSide = 14;
constexpr double kImageGap = 4;

// What a key equivalent is matched against: the characters ignoring modifiers (Option-Command-Y
// is "y", not the "¥" it types), Return and Escape by key code too.
std::string keyEquivalentCharacters(const Event& event) {
  // Keypad Enter counts as Return, so a button with "\r" answers to both keys.
  if (event.keyCode == KeyCode::returnKey || event.keyCode == KeyCode::keypadEnter) return "\r";
  if (event.keyCode == KeyCode::escape) return "\x1b";
  return event.charactersIgnoringModifiers;
}

Font runFont(const TextAttributes& attributes, const Font& fallback) {
  if (!attributes.font) return fallback;
  Font font{attributes.font->pointSize, attributes.font->bold ? FontWeight::bold : FontWeight::regular};
  font.italic = attributes.font->italic;
  return font;
}

// Adds up the runs, each measured alone in its own font, just as draw advances from one run to the
// next; otherwise the title would not fill the width set aside for it. Ranges are used as byte
// offsets into the string.
double attributedWidth(const AttributedString& text, const Font& fallback) {
  double width = 0;
  text.enumerateAttributes([&](const TextAttributes& a, TextRange r) {
    width += TextLayout::width(std::string_view(text.string()).substr(r.location, r.length), runFont(a, fallback));
  });
  return width;
}

}  // namespace

AttributedString Button::attributedTitle() const {
  if (attributedTitle_) return *attributedTitle_;
  TextAttributes plain;
  plain.font = TextFont{font_.size, font_.weight == FontWeight::bold, font_.italic};
  return AttributedString(title_, plain);
}

void Button::setAttributedTitle(AttributedString title) {
  // Copied before the move below takes the text away. Both members must hold the same characters,
  // because draw cuts its pieces out of title_ with the attributed title's ranges.
  title_ = title.string();
  attributedTitle_ = std::move(title);
}

Button::Button(std::string title, std::function<void()> action) : title_(std::move(title)), action_(std::move(action)) {
  // Measures as a bordered push button, the default type. A call made during construction uses
  // this class's version, so a subclass with its own size has to set its frame itself.
  setFrameSize(intrinsicContentSize());
}

std::unique_ptr<Button> Button::checkBox(std::string title, std::function<void()> action) {
  auto box = std::make_unique<Button>(std::move(title), std::move(action));
  box->setButtonType(ButtonType::checkBox);
  // The constructor measured a push button, so the frame is set again for the new type: a title 40
  // wide gave 40 + 2 * 13 = 66, and a check box needs 14 + 4 + 40 = 58.
  box->setFrameSize(box->intrinsicContentSize());
  return box;
}

void Button::performClick() {
  if (!enabled_) return;
  switch (type_) {
    case ButtonType::pushOnPushOff:
    case ButtonType::toggle:
    case ButtonType::checkBox:
      // Anything but on becomes on, so a mixed button turns on at the first click.
      state_ = state_ == ControlState::on ? ControlState::off : ControlState::on;
      break;
    case ButtonType::radio:
      // A second click leaves it on. Other radio buttons are not touched here, so a group's owner
      // has to turn them off.
      state_ = ControlState::on;
      break;
    case ButtonType::momentaryPushIn:
    case ButtonType::momentaryChange:
      break;
  }
  // The state has already changed, so the action reads the new one. No member is used after the
  // call.
  if (action_) {
    const auto action = action_;  // the action may replace itself
    action();
  }
}

// With a title 40.3 wide and a 16 by 16 picture, the text rounds up to 41 and the content is 41 +
// 4 + 16 = 61. Bordered, that gives 61 + 26 = 87 wide and max(21, 16 + 6) = 22 high. The gap
// counts only when both title and picture take up room.
Size Button::intrinsicContentSize() const {
  const double titleWidth = attributedTitle_ ? attributedWidth(*attributedTitle_, font_) : TextLayout::width(title_, font_);
  const double text = title_.empty() || imagePosition_ == ImagePosition::imageOnly ? 0 : std::ceil(titleWidth);
  const Size image = image_ && imagePosition_ != ImagePosition::noImage ? image_->size() : Size{};
  const double gap = text > 0 && image.width > 0 ? kImageGap : 0;
  const double lineHeight = std::ceil(TextLayout::lineHeight(font_));
  if (isCheckLike()) return Size{kCheckBoxSide + 4 + text, std::max(kCheckBoxSide + 2, lineHeight)};
  const double content = text + gap + image.width;
  if (!bordered_) return Size{content + 4, std::max(lineHeight, image.height)};
  return Size{content + 2 * kPushPadding, std::max(kPushHeight, image.height + 6)};
}

bool Button::showsAsDefault() const {
  // Only in the window with the keyboard; one drawn outside any window (a cell's picture) shows it.
  const Window* host = window();
  return keyEquivalent_ == "\r" && (!host || host->drawsAsKey());
}

void Button::mouseDown(const Event&) {
  // Also records that the press began on this button while it was enabled; mouseUp does nothing
  // without it.
  if (enabled_) highlighted_ = true;
}

void Button::mouseUp(const Event& event) {
  const bool wasPressed = highlighted_;
  // Cleared before the click is performed, so the action finds the button released, and also when
  // the mouse comes up outside, which cancels the click.
  highlighted_ = false;
  if (!wasPressed) return;
  const Point local = convertFromWindow(event.locationInWindow);
  if (bounds().contains(local)) performClick();
}

bool Button::keyDown(const Event& event) {
  if (enabled_ && event.keyCode == KeyCode::space) {
    performClick();
    return true;
  }
  // Other keys, and the space bar on a disabled button, are left to the base class.
  return View::keyDown(event);
}

bool Button::performKeyEquivalent(const Event& event) {
  if (!enabled_ || isHidden() || keyEquivalent_.empty()) return false;
  // The masked modifiers must match exactly: with a mask of 0, Command-Return does not press a
  // "\r" button. Flags outside the four are ignored.
  if ((event.modifierFlags & ModifierFlag::shiftControlOptionCommand) != keyModifiers_) return false;
  if (keyEquivalentCharacters(event) != keyEquivalent_) return false;
  performClick();
  return true;
}

void Button::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  // From here y grows downwards, so a text's baseline is its top plus the ascent.
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  const bool isDefault = showsAsDefault();
  // The text colour is settled in steps where a later one replaces an earlier one, so their order
  // matters. Template pictures are normally drawn in it too.
  Color textColor = Appearance::resolve(enabled_ ? NamedColor::controlText : NamedColor::tertiaryLabel, appearance);
  if (contentTint_) textColor = contentTint_->resolve(appearance);
  const double lineHeight = TextLayout::lineHeight(font_);
  const double ascent = TextLayout::ascent(font_);

  if (isCheckLike()) {
    const Rect box = Rect::make(1, (whole.height() - kCheckBoxSide) / 2, kCheckBoxSide, kCheckBoxSide);
    const bool on = state_ == ControlState::on;
    // Half the side, 7, rounds the square into a circle for a radio button.
    const double radius = type_ == ButtonType::radio ? kCheckBoxSide / 2 : 3;
    canvas.fillRoundedRect(box, radius, on ? Appearance::accentColor() : Appearance::resolve(NamedColor::control, appearance));
    canvas.strokeRoundedRect(box.insetBy(0.5, 0.5), radius, Color::black(0.25));
    if (on) canvas.drawText("\u2713", Point{box.minX() + 2, box.maxY() - 3}, Font{11, FontWeight::bold}, Color::white());
    canvas.drawText(title_, Point{kCheckBoxSide + 4, (whole.height() - lineHeight) / 2 + ascent}, font_, textColor);
    return;
  }

  // A toggling button that is on shows it: a bezel washed with the accent colour and its
  // picture in the accent colour, as the system draws a pressed-in button.
  const bool showsOn = state_ == ControlState::on && (type_ == ButtonType::pushOnPushOff || type_ == ButtonType::toggle);
  const Color accent = Appearance::accentColor();
  if (showsOn && enabled_ && !contentTint_) textColor = accent;
  if (showsOn && !bordered_) {
    canvas.fillRoundedRect(whole.insetBy(0.5, 0.5), 5, Color{accent.red, accent.green, accent.blue, 0.18});
  }
  if (bordered_) {
    Color bezel = Appearance::resolve(NamedColor::control, appearance);
    if (bezelColor_) {
      bezel = bezelColor_->resolve(appearance);
    } else if (isDefault && enabled_) {
      bezel = accent;
    }
    // Comes after the bezel's colour is chosen, so an accent or custom bezel darkens as well.
    // Alpha is kept.
    if (highlighted_) bezel = Color{bezel.red * 0.85, bezel.green * 0.85, bezel.blue * 0.85, bezel.alpha};
    // The bezel keeps its height and is centred in a taller frame: in one 31 high it starts at 5.5
    // and is 20 high.
    const Rect body = Rect::make(0.5, (whole.height() - kPushHeight) / 2 + 0.5, whole.width() - 1, kPushHeight - 1);
    canvas.fillRoundedRect(body, 5, bezel);
    // A custom bezel keeps its own colour, and a default button is marked by its bezel already, so
    // neither gets the wash.
    const bool washesOn = showsOn && !bezelColor_ && !isDefault;
    if (washesOn) canvas.fillRoundedRect(body, 5, Color{accent.red, accent.green, accent.blue, 0.22});
    canvas.strokeRoundedRect(body, 5, washesOn && !bezelColor_ ? Color{accent.red, accent.green, accent.blue, 0.7} : Color::black(0.15));
    // A custom bezel colour wins over the content tint here, while a default button's bezel gives
    // way to it.
    if ((isDefault && enabled_ && !contentTint_) || bezelColor_) textColor = Appearance::resolve(NamedColor::alternateSelectedControlText, appearance);
  }

  const bool showsTitle = !title_.empty() && imagePosition_ != ImagePosition::imageOnly;
  const double textWidth =
      !showsTitle ? 0 : attributedTitle_ ? attributedWidth(*attributedTitle_, font_) : TextLayout::width(title_, font_);
  const Size image = image_ && imagePosition_ != ImagePosition::noImage ? image_->size() : Size{};
  const double gap = textWidth > 0 && image.width > 0 ? kImageGap : 0;
  // Centres title, gap and picture as one block. In a frame 87 wide, a title of 40.3 and a picture
  // of 16 start at (87 - 60.3) / 2 = 13.35. From here x is a cursor: whichever part is drawn first
  // moves it on for the other.
  double x = (whole.width() - (textWidth + gap + image.width)) / 2;
  // Captures x by reference, so the picture lands wherever the cursor stands at the call: before
  // the title, or after it for a trailing picture.
  const auto drawImage = [&] {
    if (image.width <= 0) return;
    const Rect dest = Rect::make(x, (whole.height() - image.height) / 2, image.width, image.height);
    if (image_->isTemplate) {
      // A cell on the emphasized selection draws its template white, as an image view does.
      const bool onSelection = TableRowView::backgroundStyleOf(*this) == BackgroundStyle::emphasized;
      canvas.drawImageTinted(*image_->image, dest,
                             onSelection ? Appearance::resolve(NamedColor::alternateSelectedControlText, appearance) : textColor);
    } else {
      // A picture with its own colours can't take on the disabled text colour, so it is faded
      // instead.
      canvas.drawImage(*image_->image, dest, enabled_ ? 1.0 : 0.5);
    }
    x += image.width + gap;
  };
  if (imagePosition_ != ImagePosition::imageTrailing) drawImage();
  if (showsTitle && attributedTitle_) {
    // Each run in its own font and colour (the button's where it sets none) on one baseline.
    const double baseline = (whole.height() - lineHeight) / 2 + ascent;
    // A cursor of its own keeps x at the title's start; x then moves by the whole width after the
    // loop, for a trailing picture.
    double runX = x;
    attributedTitle_->enumerateAttributes([&](const TextAttributes& a, TextRange r) {
      const Font font = runFont(a, font_);
      Color color = textColor;
      if (a.foregroundColor && a.foregroundColor->kind == TextColor::Kind::catalog) {
        color = Appearance::resolve(a.foregroundColor->named, appearance);
      } else if (a.foregroundColor && a.foregroundColor->kind == TextColor::Kind::components) {
        color = a.foregroundColor->components;
      }
      // A run with its own colour has replaced the disabled text colour, so the fade is applied
      // here.
      if (!enabled_) color.alpha *= 0.5;
      const std::string_view piece = std::string_view(title_).substr(r.location, r.length);
      canvas.drawText(piece, Point{runX, baseline}, font, color);
      const double width = TextLayout::width(piece, font);
      // Any style other than 0 draws the same single line, 2 below the baseline.
      if (a.underlineStyle.value_or(0) != 0) {
        canvas.strokeLine(Point{runX, baseline + 2}, Point{runX + width, baseline + 2}, color);
      }
      runX += width;
    });
    x += textWidth + gap;
  } else if (showsTitle) {
    canvas.drawText(title_, Point{x, (whole.height() - lineHeight) / 2 + ascent}, font_, textColor);
    x += textWidth + gap;
  }
  if (imagePosition_ == ImagePosition::imageTrailing) drawImage();
  const Window* owner = window();
  // The focus ring needs both the focus and the key window, and is drawn last so that it lies over
  // the bezel and content.
  if (owner && owner->firstResponder() == this && owner->isKeyWindow()) {
    canvas.strokeRoundedRect(whole.insetBy(1, 1), 5, Appearance::resolve(NamedColor::keyboardFocusIndicator, appearance), 2);
  }
}

std::string Button::describe() const {
  std::string out = View::describe() + " \"" + title_ + "\"";
  if (image_ && !image_->symbolName.empty()) out += " image=" + image_->symbolName;
  // Return and Escape are control characters, so they are written as words.
  if (keyEquivalent_ == "\r") out += " key=return";
  else if (keyEquivalent_ == "\x1b") out += " key=escape";
  else if (!keyEquivalent_.empty()) out += " key=" + keyEquivalent_;
  // The state is given only for types that keep one: an enabled check box that is on adds " on", a
  // plain push button adds nothing.
  if (isCheckLike() || (type_ != ButtonType::momentaryPushIn && type_ != ButtonType::momentaryChange)) out += state_ == ControlState::on ? " on" : " off";
  if (!enabled_) out += " disabled";
  return out;
}

}  // namespace platform
