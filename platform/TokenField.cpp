#include "platform/TokenField.h"

#include "platform/Event.h"
#include "platform/TextEditingLogic.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

bool isTokenBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmedTokenText(const std::string& text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && isTokenBlank(text[start])) ++start;
  while (end > start && isTokenBlank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

double tokenPillHeight(const Font& font, double fieldHeight) {
  return std::min(std::ceil(TextLayout::lineHeight(font)) + 2, fieldHeight);
}

}  // namespace

// The completion list: a borderless window that never takes the keyboard, so typing stays in
// the field while it shows.
class TokenField::CompletionWindow : public Panel {
 public:
  explicit CompletionWindow(TokenField& owner) : Panel(Rect::make(0, 0, 10, 10), WindowStyle::borderless) {
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setHasShadow(true);
    setContentView(std::make_unique<RowsView>(owner));
    shadow = std::make_unique<Panel>(Rect::make(0, 0, 10, 10), WindowStyle::borderless);
    shadow->setOpaque(false);
    shadow->setBackgroundColor(Color::clear());
    shadow->setHasShadow(false);
    shadow->setIgnoresMouseEvents(true);
    shadow->setContentView(std::make_unique<ShadowView>());
  }

  // The list's shadow, as the window server casts it round a borderless window of the system's
  // own (the desktop here shades titled windows alone): a window of its own just behind the
  // list, reaching `kShadowReach` round it, that clicks go through.
  static constexpr double kShadowReach = 12;
  static constexpr double kShadowDrop = 4;
  std::unique_ptr<Panel> shadow;

  void place(const Rect& list, Window& parent) {
    setFrame(list);
    shadow->setFrame(Rect::make(list.minX() - kShadowReach, list.minY() - kShadowReach - kShadowDrop,
                                list.width() + 2 * kShadowReach, list.height() + 2 * kShadowReach));
    parent.addChildWindow(*shadow);
    parent.addChildWindow(*this);
    contentView()->setNeedsDisplay();
    shadow->orderFront();
    orderFront();
  }
  void hide() {
    orderOut();
    shadow->orderOut();
  }

 private:
  // Rings of faint grey that widen and fade outwards from under the list.
  class ShadowView : public View {
   protected:
    void draw(Canvas& canvas) override {
      auto fromTop = canvas.save();
      canvas.runDown(frame().height());
      constexpr int kRings = 10;
      const Rect list = Rect::make(kShadowReach, kShadowReach - kShadowDrop, frame().width() - 2 * kShadowReach,
                                   frame().height() - 2 * kShadowReach);
      for (int ring = kRings; ring >= 1; --ring) {
        const double spread = ring * kShadowReach / kRings;
        canvas.fillRoundedRect(list.insetBy(-spread, -spread).offsetBy(0, kShadowDrop * ring / kRings), 6 + spread,
                               Color::black(0.022));
      }
    }
  };

  class RowsView : public View {
   public:
    explicit RowsView(TokenField& owner) : owner_(owner) {}
    bool isFlipped() const override { return true; }
    void mouseDown(const Event& event) override {
      const Point at = convertFromWindow(event.locationInWindow);
      const double row = std::floor((at.y - kListPadding) / kRowHeight);
      if (row >= 0 && row < static_cast<double>(owner_.completions().size())) {
        owner_.pickCompletion(static_cast<std::size_t>(row));
      }
    }

   protected:
    void draw(Canvas& canvas) override {
      const AppearanceName appearance = effectiveAppearance();
      const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
      canvas.fillRoundedRect(whole, 6, Appearance::resolve(NamedColor::controlBackground, appearance));
      canvas.strokeRoundedRect(whole.insetBy(0.5, 0.5), 6, Appearance::resolve(NamedColor::separator, appearance));
      const Font& font = owner_.font();
      const double ascent = TextLayout::ascent(font);
      const double lineHeight = TextLayout::lineHeight(font);
      double top = kListPadding;
      for (std::size_t i = 0; i < owner_.completions().size(); ++i) {
        const bool highlighted = owner_.highlightedCompletion() == i;
        if (highlighted) {
          canvas.fillRoundedRect(Rect::make(4, top, whole.width() - 8, kRowHeight), 4, Appearance::accentColor());
        }
        const std::string shown = TextLayout::truncateTail(owner_.completions()[i], font, whole.width() - 24);
        const Color color = highlighted ? Color::white() : Appearance::resolve(NamedColor::label, appearance);
        canvas.drawText(shown, Point{12, top + (kRowHeight - lineHeight) / 2 + ascent}, font, color);
        top += kRowHeight;
      }
    }

   private:
    TokenField& owner_;
  };
};

TokenField::TokenField() {
  setEditable(true);
  setLineBreakMode(LineBreakMode::clipping);
}

TokenField::~TokenField() = default;

Window* TokenField::completionWindow() const { return completionWindow_.get(); }

void TokenField::setTokens(std::vector<std::string> tokens) {
  tokens_ = std::move(tokens);
  selectedToken_.reset();
  setNeedsDisplay();
}

std::vector<std::string> TokenField::tokenDisplayStrings() const {
  std::vector<std::string> shown;
  shown.reserve(tokens_.size());
  for (const std::string& token : tokens_) {
    shown.push_back(delegate_ ? delegate_->displayStringForRepresentedObject(*this, token)
                              : token);
  }
  return shown;
}

void TokenField::selectToken(std::optional<std::size_t> index) {
  selectedToken_ = index && *index < tokens_.size() ? index : std::nullopt;
  setNeedsDisplay();
}

void TokenField::addToken(std::string token) {
  tokens_.push_back(std::move(token));
  selectedToken_.reset();
  setNeedsDisplay();
}

void TokenField::tokenizeTypedText() {
  const std::string typed = trimmedTokenText(stringValue());
  setStringValue("");
  hideCompletions();
  if (!typed.empty()) addToken(typed);
}

void TokenField::pickCompletion(std::size_t index) {
  if (index >= completions_.size()) return;
  std::string token = completions_[index];
  setStringValue("");
  hideCompletions();
  addToken(std::move(token));
}

// A comma inside an open double quote belongs to a quoted name ("Lee, Ann" <a@x.org>).
bool TokenField::commaFinishesToken() const {
  return std::ranges::count(stringValue(), '"') % 2 == 0;
}

void TokenField::finishWithCommaOrReturn() {
  if (highlighted_) {
    pickCompletion(*highlighted_);
    return;
  }
  tokenizeTypedText();
}

void TokenField::typeCharacters(std::string_view characters, Entry entry) {
  selectedToken_.reset();
  auto put = [this, entry](const std::string& run) {
    if (run.empty()) return;
    if (entry == Entry::typed) return typeText(run);
    (void)insertText(run);
  };
  std::string run;
  for (const char c : characters) {
    if (c != ',') {
      run += c;
      continue;
    }
    put(run);
    run.clear();
    if (commaFinishesToken()) {
      finishWithCommaOrReturn();
    } else {
      run = ",";
    }
  }
  put(run);
  refreshCompletions();
}

void TokenField::insertPastedText(std::string_view text) { typeCharacters(text, Entry::pasted); }

bool TokenField::performEditCommand(TextEditingLogic::Command command) {
  const std::string before = stringValue();
  const bool done = TextField::performEditCommand(command);
  if (stringValue() != before && command != TextEditingLogic::Command::paste) refreshCompletions();
  return done;
}

// The field's own keys come first (the list, Return, Tab, Delete over the tokens); the rest
// edit the typed text as in any field, and printable keys type with commas finishing tokens.
bool TokenField::keyDown(const Event& event) {
  if (!isEditable() || !isEnabled()) return TextField::keyDown(event);
  const bool plain = (event.modifierFlags & (ModifierFlag::command | ModifierFlag::control)) == 0;
  const bool listed = !completions_.empty();
  switch (plain ? event.keyCode : std::uint16_t{0xFFFF}) {
    case KeyCode::downArrow:
      if (!listed) return false;
      highlighted_ = highlighted_ ? std::min(*highlighted_ + 1, completions_.size() - 1) : 0;
      if (completionWindow_) completionWindow_->contentView()->setNeedsDisplay();
      return true;
    case KeyCode::upArrow:
      if (!listed) return false;
      highlighted_ = highlighted_ && *highlighted_ > 0 ? std::optional(*highlighted_ - 1) : std::nullopt;
      if (completionWindow_) completionWindow_->contentView()->setNeedsDisplay();
      return true;
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
      finishWithCommaOrReturn();
      return true;
    case KeyCode::tab:
      tokenizeTypedText();
      return false;  // the window moves the focus on
    case KeyCode::deleteKey:
      if (selectedToken_) {
        tokens_.erase(tokens_.begin() + static_cast<std::ptrdiff_t>(*selectedToken_));
        selectToken(std::nullopt);
        return true;
      }
      if (stringValue().empty()) {
        if (!tokens_.empty()) tokens_.pop_back();
        setNeedsDisplay();
        return true;
      }
      break;
    default:
      break;
  }
  const bool edits = TextEditingLogic::commandForKey(event.keyCode, event.charactersIgnoringModifiers, event.modifierFlags).has_value();
  if (edits || !plain || !TextEditingLogic::isInsertableText(event.characters)) {
    if (edits) selectToken(std::nullopt);
    return TextField::keyDown(event);
  }
  typeCharacters(event.characters, Entry::typed);
  return true;
}

void TokenField::mouseDown(const Event& event) {
  if (!isEnabled()) return TextField::mouseDown(event);
  const Point at = convertFromWindow(event.locationInWindow);
  const std::vector<Placed> placed = placeTokens();
  const TypedRun run = typedRun(placed);
  const double x = at.x + run.shift;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (x < placed[i].x || x >= placed[i].x + placed[i].width) continue;
    if (event.clickCount < 2) return selectToken(i);
    // A double click takes the token back as text to edit, after finishing what was typed.
    tokenizeTypedText();
    const std::string token = tokens_[i];
    tokens_.erase(tokens_.begin() + static_cast<std::ptrdiff_t>(i));
    selectedToken_.reset();
    setStringValue(delegate_ ? delegate_->editingStringForRepresentedObject(*this, token) : token);
    setSelection({stringValue().size(), 0});
    return;
  }
  selectToken(std::nullopt);
  placeCaretForClick(event, run.x, run.from, run.to);
}

void TokenField::didResignFirstResponder() {
  tokenizeTypedText();
  selectToken(std::nullopt);
}

void TokenField::refreshCompletions() {
  const std::string typed = stringValue();
  std::vector<std::string> found;
  if (delegate_ && !trimmedTokenText(typed).empty()) found = delegate_->completionsForSubstring(*this, typed);
  if (found.empty()) return hideCompletions();
  completions_ = std::move(found);
  highlighted_.reset();
  placeCompletionWindow();
}

void TokenField::hideCompletions() {
  completions_.clear();
  highlighted_.reset();
  if (completionWindow_) completionWindow_->hide();
}

// Just under the field, as wide as it, one row per completion.
void TokenField::placeCompletionWindow() {
  Window* parent = window();
  if (!parent || !parent->isVisible()) return;
  if (!completionWindow_) completionWindow_ = std::make_unique<CompletionWindow>(*this);
  const Rect field = convertToScreen(bounds());
  const double height = static_cast<double>(completions_.size()) * kRowHeight + 2 * kListPadding;
  completionWindow_->place(Rect::make(field.minX(), field.minY() - height - 2, std::max(field.width(), 200.0), height),
                           *parent);
}

std::vector<TokenField::Placed> TokenField::placeTokens() const {
  std::vector<Placed> placed;
  double x = horizontalInset();
  for (std::string& shown : tokenDisplayStrings()) {
    const double width = std::ceil(TextLayout::width(shown, font())) + 2 * kTokenPadding;
    placed.push_back({x, width, std::move(shown)});
    x += width + kTokenGap;
  }
  return placed;
}

double TokenField::typedTextX(const std::vector<Placed>& placed) const {
  return placed.empty() ? horizontalInset() : placed.back().x + placed.back().width + kTokenGap;
}

TokenField::TypedRun TokenField::typedRun(const std::vector<Placed>& placed) const {
  const std::string& typed = stringValue();
  const double start = typedTextX(placed);
  const double right = frame().width() - horizontalInset();
  if (!isEditingHere()) return {0, reach(0, std::max(0.0, right - start)), start, 0};
  // The caret and 2 pt after it stay in view: a caret past the right edge moves the text (and
  // the tokens before it) left until it shows at that edge. Only the text before the caret is
  // measured, back from it in growing pieces until the piece fills the room or the text starts.
  constexpr std::size_t kFirstPiece = 256;
  const std::size_t caret = std::min(editingSelection().caret, typed.size());
  const double rightEdge = right - 2;
  const double room = std::max(0.0, rightEdge - horizontalInset());
  std::size_t from = 0;
  double before = 0;
  for (std::size_t piece = kFirstPiece;; piece *= 2) {
    from = caret <= piece ? 0 : TextEditingLogic::characterStartAtOrBefore(typed, caret - piece);
    before = displayedWidth(from, caret);
    if (from == 0 || before >= room) break;
  }
  if (from == 0 && start + before <= rightEdge) return {0, reach(0, std::max(0.0, right - start)), start, 0};
  // With a longer text the tokens are out of view, however far exactly they moved.
  const double shift = std::max(0.0, start + before - rightEdge);
  return {from, reach(caret, right - rightEdge), from == 0 ? start - shift : rightEdge - before, shift};
}

bool TokenField::isEditingHere() const {
  const Window* owner = window();
  return owner && owner->firstResponder() == this;
}

Size TokenField::intrinsicContentSize() const {
  return Size{kNoIntrinsicMetric, std::ceil(TextLayout::lineHeight(font())) + 6};
}

void TokenField::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  if (drawsBackground()) canvas.fillRect(whole, backgroundColor().resolve(appearance));
  const Window* owner = window();
  const bool focused = isEditingHere() && owner->isKeyWindow();
  if (isBordered()) canvas.strokeRect(whole.insetBy(0.5, 0.5), Appearance::resolve(NamedColor::separator, appearance));
  if (focused && isEditable()) drawFocusRing(canvas);

  const Font& shownFont = font();
  const double lineHeight = TextLayout::lineHeight(shownFont);
  const double ascent = TextLayout::ascent(shownFont);
  const double height = tokenPillHeight(shownFont, whole.height());
  const double tokenTop = (whole.height() - height) / 2;
  const double baseline = (whole.height() - lineHeight) / 2 + ascent;
  const double inset = horizontalInset();
  const std::vector<Placed> placed = placeTokens();
  const TypedRun run = typedRun(placed);
  const double shift = run.shift;
  auto saved = canvas.save();
  canvas.clip(Rect::make(inset / 2, 0, std::max(0.0, whole.width() - inset), whole.height()));

  const Color text = isEnabled() ? textColor().resolve(appearance) : Appearance::resolve(NamedColor::tertiaryLabel, appearance);
  Color tokenFill = Appearance::accentColor();
  tokenFill.alpha = isEnabled() ? 0.18 : 0.08;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const bool selected = selectedToken_ == i;
    const Rect pill = Rect::make(placed[i].x - shift, tokenTop, placed[i].width, height);
    canvas.fillRoundedRect(pill, 4, selected ? Appearance::accentColor() : tokenFill);
    canvas.drawText(placed[i].text, Point{pill.minX() + kTokenPadding, baseline}, shownFont,
                    selected ? Color::white() : text);
  }

  const std::string& typed = stringValue();
  if (typed.empty() && tokens_.empty() && !placeholderString().empty()) {
    canvas.drawText(placeholderString(), Point{inset, baseline}, shownFont,
                    Appearance::resolve(NamedColor::placeholderText, appearance));
  }
  const auto marked = selection();
  // Within the run only: what lies beyond it is out of view.
  const auto xOf = [&](std::size_t offset) {
    return run.x + displayedWidth(run.from, std::clamp(offset, run.from, run.to));
  };
  if (focused && marked && marked->length > 0) {
    const double from = xOf(marked->start);
    Color mark = Appearance::accentColor();
    mark.alpha = 0.3;
    canvas.fillRect(Rect::make(from, (whole.height() - lineHeight) / 2, xOf(marked->start + marked->length) - from, lineHeight),
                    mark);
  }
  if (run.to > run.from) {
    canvas.drawText(typed.substr(run.from, run.to - run.from), Point{run.x, baseline}, shownFont, text);
  }
  const std::size_t caretAt = marked ? marked->start : typed.size();
  if (focused && !(marked && marked->length > 0) && !selectedToken_ && caretAt >= run.from) {
    const double caret = xOf(caretAt);
    canvas.strokeLine(Point{caret + 0.5, (whole.height() - lineHeight) / 2}, Point{caret + 0.5, (whole.height() + lineHeight) / 2},
                      text);
  }
}

std::string TokenField::describe() const {
  std::string out = TextField::describe() + " tokens=[";
  const auto shown = tokenDisplayStrings();
  for (std::size_t i = 0; i < shown.size(); ++i) out += (i ? ", " : "") + shown[i];
  out += "]";
  if (!completions_.empty()) out += " completions=" + std::to_string(completions_.size());
  return out;
}

}  // namespace platform
