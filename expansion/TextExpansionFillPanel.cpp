#include "expansion/TextExpansionFillPanel.h"

#include "platform/Button.h"
#include "platform/InputState.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/StackView.h"
#include "platform/TextField.h"

#include <algorithm>

namespace {

using platform::Rect;
using platform::Size;

constexpr double kGridSpacing = 8;
constexpr double kStackSpacing = 14;
constexpr platform::EdgeInsets kInsets{18, 20, 18, 20};
// Below the buttons' hold on their size, so the spacer takes the spare width.
constexpr float kSpacerHugging = 1;
constexpr const char* kCancelTip = "Close without typing anything; the shortcut stays as you typed it.";
constexpr const char* kInsertTip = "Type the text, with these blanks filled in, where you typed the shortcut.";

}  // namespace

void TextExpansionFillPanel::FillPanel::setNextKeyView(platform::View& from, platform::View& to) {
  keyLoop_.emplace_back(&from, &to);
}

void TextExpansionFillPanel::FillPanel::sendEvent(const platform::Event& event) {
  const std::uint64_t held = event.modifierFlags & platform::ModifierFlag::shiftControlOptionCommand;
  const bool tab = event.type == platform::EventType::keyDown && event.keyCode == platform::KeyCode::tab;
  // Tab follows the loop forwards; Shift-Tab backwards, to the view whose next one has the keyboard.
  if (tab && (held == 0 || held == platform::ModifierFlag::shift)) {
    const bool backwards = held != 0;
    for (const auto& [from, to] : keyLoop_) {
      platform::View* leaving = backwards ? to.get() : from.get();
      platform::View* reached = backwards ? from.get() : to.get();
      if (leaving != nullptr && leaving == firstResponder() && reached != nullptr) {
        makeFirstResponder(reached);
        return;
      }
    }
  }
  Panel::sendEvent(event);
}

TextExpansionFillPanel::TextExpansionFillPanel(std::vector<std::string> names, Finish finish)
    : finish_(std::move(finish)), names_(std::move(names)) {}

TextExpansionFillPanel::~TextExpansionFillPanel() {
  if (!panel_) return;
  panel_->onCancel = nullptr;
  panel_->setDelegate(nullptr);
  panel_->orderOut();
}

std::unique_ptr<platform::View> TextExpansionFillPanel::buildContent() {
  const std::weak_ptr<char> weak = alive_;
  const auto insert = [this, weak] {
    if (!weak.expired()) insertTapped();
  };

  // The grid of blanks, as computed frames: labels right-aligned in the first column, fields
  // of a fixed width in the second, each row centred vertically.
  auto grid = std::make_unique<platform::View>();
  std::vector<std::unique_ptr<platform::TextField>> labels;
  std::vector<std::unique_ptr<platform::TextField>> fields;
  double labelWidth = 0;
  double rowHeight = 0;
  for (const std::string& name : names_) {
    auto label = platform::TextField::label(name + ":");
    label->setFont(platform::Font{13, platform::FontWeight::regular});
    label->setAlignment(platform::TextAlignment::right);
    auto field = platform::TextField::field();
    field->setPlaceholderString(name);
    field->setFont(platform::Font{13, platform::FontWeight::regular});
    field->setFixedWidth(kFieldWidth);
    field->setAction(insert);
    labelWidth = std::max(labelWidth, label->fittingSize().width);
    rowHeight = std::max({rowHeight, label->fittingSize().height, field->fittingSize().height});
    labels.push_back(std::move(label));
    fields.push_back(std::move(field));
  }
  const auto rows = static_cast<double>(names_.size());
  const double gridWidth = labelWidth + kGridSpacing + kFieldWidth;
  const double gridHeight = rows * rowHeight + (rows - 1) * kGridSpacing;
  fields_.clear();
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Views are y-up: the first row sits at the top.
    const double rowBottom = gridHeight - static_cast<double>(i + 1) * rowHeight - static_cast<double>(i) * kGridSpacing;
    const double labelHeight = labels[i]->fittingSize().height;
    const double fieldHeight = fields[i]->fittingSize().height;
    labels[i]->setFrame(Rect::make(0, rowBottom + (rowHeight - labelHeight) / 2, labelWidth, labelHeight));
    fields[i]->setFrame(Rect::make(labelWidth + kGridSpacing, rowBottom + (rowHeight - fieldHeight) / 2, kFieldWidth, fieldHeight));
    grid->addSubview(std::move(labels[i]));
    fields_.push_back(&grid->addSubview(std::move(fields[i])));
  }
  grid->setFixedWidth(gridWidth);
  grid->setFixedHeight(gridHeight);
  grid->setFrameSize(Size{gridWidth, gridHeight});
  grid->setIdentifier("fill.grid");

  auto intro = platform::TextField::wrappingLabel(names_.size() == 1 ? "Type the text for this blank, then press Return."
                                                                     : "Type the text for each blank, then press Return.");
  intro->setFont(platform::Font{13, platform::FontWeight::regular});
  intro->setTextColor(platform::NamedColor::secondaryLabel);
  intro->setPreferredMaxLayoutWidth(gridWidth);
  intro->setFixedWidth(gridWidth);
  intro->setIdentifier("fill.intro");

  auto buttons = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  buttons->setSpacing(kGridSpacing);
  auto spacer = std::make_unique<platform::View>();
  spacer->setHuggingPriority(kSpacerHugging, platform::Orientation::horizontal);
  buttons->addArrangedSubview(std::move(spacer));
  auto cancel = std::make_unique<platform::Button>("Cancel", [this, weak] {
    if (!weak.expired()) cancelTapped();
  });
  cancel->setKeyEquivalent("\x1b");
  cancel->setToolTip(kCancelTip);
  cancel->setIdentifier("fill.cancel");
  buttons->addArrangedSubview(std::move(cancel));
  auto insertButton = std::make_unique<platform::Button>("Insert", insert);
  insertButton->setKeyEquivalent("\r");
  insertButton->setToolTip(kInsertTip);
  insertButton->setIdentifier("fill.insert");
  buttons->addArrangedSubview(std::move(insertButton));
  buttons->setFixedWidth(gridWidth);

  auto stack = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  stack->setAlignment(platform::StackAlignment::leading);
  stack->setSpacing(kStackSpacing);
  stack->setEdgeInsets(kInsets);
  stack->addArrangedSubview(std::move(intro));
  stack->addArrangedSubview(std::move(grid));
  stack->addArrangedSubview(std::move(buttons));

  const Size size = stack->fittingSize();
  auto container = std::make_unique<platform::View>(Rect::make(0, 0, size.width, size.height));
  stack->setFrame(Rect::make(0, 0, size.width, size.height));
  stack->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
  container->addSubview(std::move(stack));
  container->layoutSubtreeIfNeeded();
  return container;
}

TextExpansionFillPanel::FillPanel& TextExpansionFillPanel::panel() {
  if (panel_) return *panel_;
  auto content = buildContent();
  const Size size = content->frame().size;
  using namespace platform::WindowStyle;
  panel_ = std::make_unique<FillPanel>(Rect::make(0, 0, size.width, size.height), titled | closable | nonactivatingPanel);
  panel_->setTitle(kTitle);
  panel_->setContentView(std::move(content));
  panel_->setContentSize(size);
  panel_->setLevel(platform::WindowLevel::floating);
  using namespace platform::CollectionBehavior;
  panel_->setCollectionBehavior(canJoinAllSpaces | transient | ignoresCycle | fullScreenAuxiliary);
  panel_->setFloatingPanel(true);
  panel_->setHidesOnDeactivate(false);
  panel_->setReleasedWhenClosed(false);
  panel_->setDelegate(this);
  // Tab cycles through the fields and nothing else.
  for (std::size_t i = 0; i < fields_.size(); ++i) panel_->setNextKeyView(*fields_[i], *fields_[(i + 1) % fields_.size()]);
  panel_->onCancel = [this, weak = std::weak_ptr<char>(alive_)] {
    if (!weak.expired()) cancelTapped();
  };
  return *panel_;
}

void TextExpansionFillPanel::show() {
  FillPanel& window = panel();
  const platform::Point pointer = platform::InputState::mouseLocation();
  const auto screens = platform::Screens::all();
  auto screen = std::ranges::find_if(screens, [&](const platform::Screen& s) { return s.frame.contains(pointer); });
  std::optional<platform::Screen> chosen = screen != screens.end() ? std::optional(*screen) : platform::Screens::main();
  if (chosen) {
    const Rect visible = chosen->visibleFrame;
    const Size size = window.frame().size;
    window.setFrameOrigin(platform::Point{visible.midX() - size.width / 2,
                                          visible.maxY() - visible.height() / 3 - size.height / 2});
  }
  platform::SharedApplication::activate();
  window.makeKeyAndOrderFront();
  window.orderFrontRegardless();
  if (!fields_.empty()) window.makeFirstResponder(fields_.front());
}

void TextExpansionFillPanel::insertTapped() {
  Values values;
  for (std::size_t i = 0; i < names_.size() && i < fields_.size(); ++i) values[names_[i]] = fields_[i]->stringValue();
  finishWith(std::move(values));
}

void TextExpansionFillPanel::cancelTapped() { finishWith(std::nullopt); }

void TextExpansionFillPanel::windowDidResignKey(platform::Window&) { finishWith(std::nullopt); }

void TextExpansionFillPanel::windowWillClose(platform::Window&) { finishWith(std::nullopt); }

void TextExpansionFillPanel::abandon() { finishWith(std::nullopt); }

void TextExpansionFillPanel::finishWith(std::optional<Values> values) {
  if (finished_) return;
  finished_ = true;
  if (panel_) panel_->orderOut();
  // The completion may let go of this object.
  const Finish finish = finish_;
  if (finish) finish(std::move(values));
}
