#include "mail/windows/compose/ComposeWindowController.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "mail/message/AddressList.h"
#include "mail/windows/compose/AttachDropTextView.h"
#include "mail/windows/compose/AttachmentChipButton.h"
#include "mail/windows/reader/GmailReadView.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/Files.h"
#include "platform/OpenPanel.h"
#include "platform/PopUpButton.h"
#include "platform/ProgressIndicator.h"
#include "platform/ScrollView.h"
#include "platform/SeparatorBox.h"
#include "platform/StackView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/TypeRegistry.h"
#include "platform/Window.h"

#include <cerrno>
#include <cmath>
#include <fmt/format.h>
#include <sys/stat.h>

namespace mail {
namespace {

// Flexible: hugs less than the fixed views around it, so it takes the room left.
constexpr float kFlexible = 249;

std::unique_ptr<platform::Window> makeWindow(const ComposeDraft& draft) {
  using namespace platform::WindowStyle;
  auto window = std::make_unique<platform::Window>(
      platform::Rect::make(0, 0, ComposeWindowController::kWidth, ComposeWindowController::kHeight),
      titled | closable | miniaturizable | resizable);
  std::string title = "New Message";
  if (draft.kind != ComposeKind::newMessage) title = draft.subject.empty() ? "Re:" : draft.subject;
  window->setTitle(title);
  window->setContentMinSize(platform::Size{ComposeWindowController::kMinimumWidth, ComposeWindowController::kMinimumHeight});
  return window;
}

std::unique_ptr<platform::TextField> caption(const std::string& text) {
  auto label = platform::TextField::label(text);
  label->setFont(platform::TextLayout::systemFont(13));
  label->setTextColor(platform::NamedColor::secondaryLabel);
  label->setAlignment(platform::TextAlignment::right);
  label->setFixedWidth(56);
  label->setHuggingPriority(1000, platform::Orientation::horizontal);
  return label;
}

// Sized as a bordered field would be, then stripped to plain text on the window.
template <class Field>
std::unique_ptr<Field> headerField(std::unique_ptr<Field> field, const std::string& placeholder) {
  field->setFrameSize(platform::Size{96, field->intrinsicContentSize().height});
  field->setBordered(false);
  field->setDrawsBackground(false);
  field->setEditable(true);
  field->setFont(platform::TextLayout::systemFont(13));
  field->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  field->setPlaceholderString(placeholder);
  field->setHuggingPriority(kFlexible, platform::Orientation::horizontal);
  return field;
}

// The tokens of address-list text: one per address, written as the formatter writes it alone.
std::vector<std::string> recipientTokens(const std::string& text) {
  std::vector<std::string> tokens;
  for (const EmailAddress& address : AddressList::parse(text)) tokens.push_back(AddressList::format({address}));
  return tokens;
}

// Files only, several at once, as a sheet that leaves the rest of the program free.
void chooseFilesToAttach(platform::Window& window, std::function<void(std::vector<std::string>)> chosen) {
  platform::OpenPanel panel;
  panel.canChooseFiles = true;
  panel.canChooseDirectories = false;
  panel.allowsMultipleSelection = true;
  panel.message = "Choose files to attach";
  panel.prompt = "Attach";
  panel.beginSheetModal(window, [chosen = std::move(chosen)](std::optional<std::vector<std::string>> paths) {
    if (paths) chosen(*paths);
  });
}

std::string lastComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pathOf(const std::string& pathOrURL) {
  return pathOrURL.starts_with("file://") ? pathOrURL.substr(std::string("file://").size()) : pathOrURL;
}

std::string couldNotRead(const std::string& path) { return "Couldn't read \u201C" + lastComponent(path) + "\u201D."; }

// The content: the vertical stack inset 16 on all sides, laid out again at every resize.
class ComposeContentView : public platform::View {
 public:
  platform::StackView* stack = nullptr;
  platform::StackView* bar = nullptr;
  platform::TextField* error = nullptr;
  bool isFlipped() const override { return true; }
  void layout() override {
    if (!stack) return;
    const double width = std::max(0.0, frame().width() - 32);
    fitError(width);
    stack->setFrame(platform::Rect::make(16, 16, width, std::max(0.0, frame().height() - 32)));
    stack->layout();
    // A bar that kept its size is not laid out again by the column: a new text needs it.
    if (bar) bar->layout();
  }

 private:
  // The error text wraps in the room the bar's other views leave it, so it shows whole and the
  // bar grows a line at a time.
  void fitError(double barWidth) {
    if (!bar || !error) return;
    double taken = 0;
    int shown = 0;
    for (const platform::View* view : bar->arrangedSubviews()) {
      if (view->isHidden()) continue;
      // The spacer has no width of its own (nor a gap after it): it takes what is left.
      if (view->intrinsicContentSize().width == platform::kNoIntrinsicMetric) continue;
      ++shown;
      if (view != error) taken += view->fittingSize().width;
    }
    const double room = barWidth - taken - bar->spacing() * std::max(0, shown - 1);
    error->setPreferredMaxLayoutWidth(std::max(1.0, room));
  }

 protected:
  void didResize(platform::Size oldSize) override {
    View::didResize(oldSize);
    layout();
  }
};

// The body's scroll view: a line border round it, and the text view as wide as the room inside
// the border, at least as tall as it and taller as its text grows.
class BodyScrollView : public platform::ScrollView {
 public:
  static constexpr double kBorder = 1;

  BodyScrollView() { setBackgroundColor(platform::DynamicColor{platform::NamedColor::textBackground}); }
  void layout() override {
    ScrollView::layout();
    platform::View& clip = contentView();
    clip.setFrame(platform::Rect::make(kBorder, kBorder, std::max(0.0, frame().width() - 2 * kBorder),
                                       std::max(0.0, frame().height() - 2 * kBorder)));
    if (auto* body = dynamic_cast<platform::TextView*>(documentView())) {
      body->setFrame(platform::Rect::make(0, 0, clip.frame().width(), std::max(clip.frame().height(), std::ceil(body->usedHeight()))));
    }
  }

 protected:
  void didResize(platform::Size oldSize) override {
    ScrollView::didResize(oldSize);
    layout();
  }
  void draw(platform::Canvas& canvas) override {
    ScrollView::draw(canvas);
    canvas.strokeRect(platform::Rect::make(kBorder / 2, kBorder / 2, frame().width() - kBorder, frame().height() - kBorder),
                      platform::Appearance::resolve(platform::NamedColor::gridColor, effectiveAppearance()), kBorder);
  }
};

}  // namespace

ComposeWindowController::ComposeWindowController(ComposeDraft openedDraft, std::vector<ComposeAccount> accounts,
                                                 const std::vector<std::string>& recipientSuggestions, Send sendDraft)
    : ManagedWindowController(makeWindow(openedDraft)),
      draft(std::move(openedDraft)),
      send(std::move(sendDraft)),
      composeAccounts(std::move(accounts)),
      recipientCandidates(RecentRecipients::prepare(recipientSuggestions)),
      attachments(draft.attachments),
      chooseFiles(chooseFilesToAttach) {
  buildLayout();
  applyDraft();
  fitAndCenterOnDodiRerScreen();
}

ComposeWindowController::~ComposeWindowController() = default;

void ComposeWindowController::buildLayout() {
  if (!window()) return;
  const platform::WeakRef<ComposeWindowController> weak = this;
  auto column = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  column->setAlignment(platform::StackAlignment::fill);
  column->setSpacing(0);

  // Header grid: From, To, Cc and Subject rows with separators between.
  auto grid = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  grid->setAlignment(platform::StackAlignment::fill);
  grid->setSpacing(8);
  const auto row = [](std::unique_ptr<platform::TextField> label, std::unique_ptr<platform::View> control) {
    auto line = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
    line->setSpacing(10);
    line->addArrangedSubview(std::move(label));
    line->addArrangedSubview(std::move(control));
    return line;
  };
  std::vector<std::string> titles;
  for (const ComposeAccount& account : composeAccounts) titles.push_back(account.label);
  if (titles.empty()) titles.push_back(draft.from);
  auto popup = std::make_unique<platform::PopUpButton>(titles);
  popup->setEnabled(composeAccounts.size() >= 2);
  fromPopup = popup.get();
  grid->addArrangedSubview(row(caption("From"), std::move(popup)));
  grid->addArrangedSubview(std::make_unique<platform::SeparatorBox>(platform::Rect::make(0, 0, 10, 1)));
  auto to = headerField(std::make_unique<platform::TokenField>(), "To");
  to->setDelegate(this);
  toField = to.get();
  grid->addArrangedSubview(row(caption("To"), std::move(to)));
  grid->addArrangedSubview(std::make_unique<platform::SeparatorBox>(platform::Rect::make(0, 0, 10, 1)));
  auto cc = headerField(std::make_unique<platform::TokenField>(), "Cc (Optional)");
  cc->setDelegate(this);
  ccField = cc.get();
  grid->addArrangedSubview(row(caption("Cc"), std::move(cc)));
  grid->addArrangedSubview(std::make_unique<platform::SeparatorBox>(platform::Rect::make(0, 0, 10, 1)));
  auto subject = headerField(platform::TextField::field(), "Subject");
  subjectField = subject.get();
  grid->addArrangedSubview(row(caption("Subject"), std::move(subject)));
  platform::View& header = column->addArrangedSubview(std::move(grid));
  column->setCustomSpacing(12, header);

  auto body = std::make_unique<AttachDropTextView>();
  body->onDropFiles = [weak](const std::vector<std::string>& urls) {
    if (ComposeWindowController* self = weak.get()) self->addFiles(urls);
  };
  bodyTextView = body.get();
  auto bodyScroll = std::make_unique<BodyScrollView>();
  bodyScroll->setHasVerticalScroller(true);
  bodyScroll->setHuggingPriority(kFlexible, platform::Orientation::vertical);
  bodyScroll->setDocumentView(std::move(body));
  platform::View& bodyArea = column->addArrangedSubview(std::move(bodyScroll));
  column->setCustomSpacing(12, bodyArea);

  auto strip = std::make_unique<platform::ScrollView>(platform::Rect::make(0, 0, 10, 38));
  strip->setDrawsBackground(false);
  strip->setHasVerticalScroller(false);
  attachmentsScroll = strip.get();
  platform::View& stripArea = column->addArrangedSubview(std::move(strip));
  column->setCustomSpacing(12, stripArea);
  platform::View& rule = column->addArrangedSubview(std::make_unique<platform::SeparatorBox>(platform::Rect::make(0, 0, 10, 1)));
  column->setCustomSpacing(10, rule);

  auto bar = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  bar->setSpacing(8);
  bar->setAlignment(platform::StackAlignment::center);
  auto attach = std::make_unique<platform::Button>("");
  attach->setImage(platform::SymbolCatalogue::symbol("paperclip"));
  attach->setImagePosition(platform::ImagePosition::imageOnly);
  attach->setBezelStyle(platform::BezelStyle::rounded);
  attach->setToolTip("Attach Files");
  attach->setAccessibilityLabel("Attach files");
  attach->setAction([weak] {
    if (ComposeWindowController* self = weak.get()) self->attachTapped();
  });
  attachButton = &bar->addArrangedSubview(std::move(attach));
  auto error = platform::TextField::label("");
  error->setTextColor(platform::NamedColor::systemRed);
  error->setFont(platform::TextLayout::systemFont(12));
  error->setLineBreakMode(platform::LineBreakMode::wordWrapping);
  error->setMaximumNumberOfLines(0);
  errorLabel = &bar->addArrangedSubview(std::move(error));
  auto spacer = std::make_unique<platform::View>();
  spacer->setHuggingPriority(kFlexible, platform::Orientation::horizontal);
  spacer->setFrameSize(platform::Size{0, 0});
  bar->addArrangedSubview(std::move(spacer));
  auto wheel = std::make_unique<platform::ProgressIndicator>(platform::ProgressIndicatorStyle::spinning);
  wheel->setControlSize(platform::ControlSize::small);
  wheel->setDisplayedWhenStopped(false);
  wheel->setFrameSize(wheel->intrinsicContentSize());
  spinner = &bar->addArrangedSubview(std::move(wheel));
  auto cancel = std::make_unique<platform::Button>("Cancel");
  cancel->setBezelStyle(platform::BezelStyle::rounded);
  cancel->setKeyEquivalent("\x1b");
  cancel->setToolTip("Discard this draft (Esc)");
  cancel->setAction([weak] {
    if (ComposeWindowController* self = weak.get()) self->cancelTapped();
  });
  cancelButton = &bar->addArrangedSubview(std::move(cancel));
  auto sendIt = std::make_unique<platform::Button>("Send");
  sendIt->setBezelStyle(platform::BezelStyle::rounded);
  sendIt->setBezelColor(platform::DynamicColor{platform::NamedColor::controlAccent});
  sendIt->setContentTintColor(platform::DynamicColor{platform::NamedColor::alternateSelectedControlText});
  sendIt->setKeyEquivalent("\r");
  sendIt->setKeyEquivalentModifierMask(platform::ModifierFlag::command);
  sendIt->setToolTip("Send (\u2318\u21A9)");
  sendIt->setAction([weak] {
    if (ComposeWindowController* self = weak.get()) self->sendTapped();
  });
  sendButton = &bar->addArrangedSubview(std::move(sendIt));
  platform::StackView& barView = column->addArrangedSubview(std::move(bar));

  auto root = std::make_unique<ComposeContentView>();
  root->bar = &barView;
  root->error = errorLabel;
  const platform::Rect content = window()->contentRectForFrameRect(window()->frame());
  root->setFrame(platform::Rect::make(0, 0, content.width(), content.height()));
  root->stack = &root->addSubview(std::move(column));
  window()->setContentView(std::move(root));
  rebuildAttachmentStrip();
}

void ComposeWindowController::applyDraft() {
  int selected = 0;
  bool found = false;
  if (draft.fromAccountId) {
    for (std::size_t i = 0; i < composeAccounts.size() && !found; ++i) {
      if (composeAccounts[i].id == *draft.fromAccountId) {
        selected = static_cast<int>(i);
        found = true;
      }
    }
  }
  for (std::size_t i = 0; i < composeAccounts.size() && !found; ++i) {
    if (composeAccounts[i].email == draft.from) {
      selected = static_cast<int>(i);
      found = true;
    }
  }
  fromPopup->selectItem(selected);
  // Text that holds no address at all stays as typed text rather than vanish.
  for (auto [field, text] : {std::pair{toField, &draft.to}, std::pair{ccField, &draft.cc}}) {
    std::vector<std::string> tokens = recipientTokens(*text);
    field->setStringValue(tokens.empty() ? TextTrim::whitespaceAndNewlines(*text) : "");
    field->setTokens(std::move(tokens));
  }
  subjectField->setStringValue(draft.subject);
  bodyTextView->setString(draft.body);
}

void ComposeWindowController::focusInitialField() {
  if (!window()) return;
  if (draft.kind == ComposeKind::reply || draft.kind == ComposeKind::replyAll) {
    window()->makeFirstResponder(bodyTextView);
  } else {
    window()->makeFirstResponder(toField);
  }
}

std::string ComposeWindowController::recipientString(platform::TokenField& field) const {
  field.tokenizeTypedText();
  std::string text;
  for (const std::string& token : field.tokens()) text += (text.empty() ? "" : ", ") + token;
  return text;
}

std::string ComposeWindowController::tokenDisplay(const std::string& entry) { return RecentRecipients::pillDisplayName(entry); }

std::vector<std::string> ComposeWindowController::completions(const std::string& substring) const {
  if (UnicodeText::characterCount(TextTrim::whitespace(substring)) < 2) return {};
  return RecentRecipients::suggestions(substring, recipientCandidates, static_cast<std::int64_t>(kMostCompletions));
}

void ComposeWindowController::sendTapped() {
  if (sending_) return;
  if (AddressList::parse(recipientString(*toField)).empty()) {
    showError("Add at least one recipient.");
    return;
  }
  setSending(true);
  ComposeDraft outgoing = draft;
  const int selected = fromPopup->indexOfSelectedItem();
  if (selected >= 0 && static_cast<std::size_t>(selected) < composeAccounts.size()) {
    outgoing.from = composeAccounts[static_cast<std::size_t>(selected)].email;
    outgoing.fromAccountId = composeAccounts[static_cast<std::size_t>(selected)].id;
  }
  outgoing.to = recipientString(*toField);
  outgoing.cc = recipientString(*ccField);
  outgoing.subject = subjectField->stringValue();
  outgoing.body = bodyTextView->string();
  outgoing.attachments = attachments;
  if (!send) {
    setSending(false);
    return;
  }
  // The answer may come after the window is gone; it then changes nothing.
  auto self = std::static_pointer_cast<ComposeWindowController>(shared_from_this());
  send(outgoing, [self](std::optional<std::string> error) {
    if (error) {
      self->setSending(false);
      self->showError(*error);
      return;
    }
    if (self->window()) self->window()->close();
  });
}

void ComposeWindowController::setSending(bool sending) {
  sending_ = sending;
  if (sending) {
    spinner->startAnimation();
    showError("");
  } else {
    spinner->stopAnimation();
  }
  for (platform::Button* button : {sendButton, cancelButton, attachButton}) button->setEnabled(!sending);
  for (platform::TextField* field : std::initializer_list<platform::TextField*>{toField, ccField, subjectField}) {
    field->setEnabled(!sending);
  }
  bodyTextView->setEditable(!sending);
}

void ComposeWindowController::cancelTapped() {
  if (window()) window()->close();
}

void ComposeWindowController::attachTapped() {
  if (!chooseFiles || !window()) return;
  const platform::WeakRef<ComposeWindowController> weak = this;
  chooseFiles(*window(), [weak](std::vector<std::string> paths) {
    if (ComposeWindowController* self = weak.get()) self->addFiles(paths);
  });
}

std::string ComposeWindowController::fileSize(std::int64_t bytes) { return GmailReadView::byteCount(bytes); }

void ComposeWindowController::addFiles(const std::vector<std::string>& urls) {
  const std::string tooLarge = "Attachments exceed " + fileSize(kAttachmentCap) + " - remove some files first.";
  std::int64_t total = 0;
  for (const ComposeAttachment& attachment : attachments) total += static_cast<std::int64_t>(attachment.data.size());
  // Sizes first: only regular files (after links) count; a folder, FIFO or device is refused.
  std::int64_t announced = total;
  for (const std::string& url : urls) {
    struct stat info {};
    if (::stat(pathOf(url).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      showError(couldNotRead(url));
      return;
    }
    announced += static_cast<std::int64_t>(info.st_size);
  }
  if (announced > kAttachmentCap) {
    showError(tooLarge);
    return;
  }
  // Then the bytes, never more than the room left plus one: a file that grew since is refused.
  std::vector<ComposeAttachment> added;
  for (const std::string& url : urls) {
    const std::size_t room = static_cast<std::size_t>(kAttachmentCap - total);
    auto bytes = platform::Files::read(pathOf(url), room + 1);
    if (!bytes) {
      showError(bytes.error().code == EFBIG ? tooLarge : couldNotRead(url));
      return;
    }
    if (bytes->size() > room) {
      showError(tooLarge);
      return;
    }
    total += static_cast<std::int64_t>(bytes->size());
    const std::string name = lastComponent(pathOf(url));
    added.push_back({name, platform::TypeRegistry::mimeType(name), std::vector<std::uint8_t>(bytes->begin(), bytes->end())});
  }
  attachments.insert(attachments.end(), added.begin(), added.end());
  showError("");
  rebuildAttachmentStrip();
}

void ComposeWindowController::removeAttachmentTapped(std::size_t index) {
  if (index >= attachments.size()) return;
  attachments.erase(attachments.begin() + static_cast<std::ptrdiff_t>(index));
  showError("");
  rebuildAttachmentStrip();
}

void ComposeWindowController::rebuildAttachmentStrip() {
  removeButtons_.clear();
  chipButtons_.clear();
  auto stack = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  stack->setSpacing(8);
  stack->setAlignment(platform::StackAlignment::center);
  const platform::WeakRef<ComposeWindowController> weak = this;
  for (std::size_t index = 0; index < attachments.size(); ++index) {
    const ComposeAttachment& attachment = attachments[index];
    auto chip = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
    chip->setSpacing(2);
    chip->setAlignment(platform::StackAlignment::center);
    auto name = std::make_unique<AttachmentChipButton>(attachment.filename + "  \u00B7  " +
                                                       fileSize(static_cast<std::int64_t>(attachment.data.size())));
    name->setImage(platform::SymbolCatalogue::symbol(GmailReadView::attachmentSymbol(attachment.mimeType, attachment.filename)));
    name->setImagePosition(platform::ImagePosition::imageLeading);
    name->setBezelStyle(platform::BezelStyle::rounded);
    name->setFrameSize(name->intrinsicContentSize());
    name->setToolTip(attachment.filename);
    name->setHuggingPriority(1000, platform::Orientation::horizontal);
    chipButtons_.push_back(&chip->addArrangedSubview(std::move(name)));
    auto remove = std::make_unique<platform::Button>("");
    remove->setImage(platform::SymbolCatalogue::symbol("xmark.circle.fill"));
    remove->setImagePosition(platform::ImagePosition::imageOnly);
    remove->setBordered(false);
    remove->setContentTintColor(platform::DynamicColor{platform::NamedColor::secondaryLabel});
    remove->setHuggingPriority(1000, platform::Orientation::horizontal);
    remove->setToolTip("Remove \u201C" + attachment.filename + "\u201D");
    remove->setAccessibilityLabel("Remove attachment");
    remove->setAction([weak, index] {
      if (ComposeWindowController* self = weak.get()) self->removeAttachmentTapped(index);
    });
    removeButtons_.push_back(&chip->addArrangedSubview(std::move(remove)));
    stack->addArrangedSubview(std::move(chip));
  }
  attachmentsStack = &attachmentsScroll->setDocumentView(std::move(stack));
  const platform::Size size = attachmentsStack->fittingSize();
  attachmentsStack->setFrame(platform::Rect::make(0, 0, size.width, 38));
  attachmentsStack->layout();
  attachmentsScroll->setHidden(attachments.empty());
  if (window() && window()->contentView()) window()->contentView()->layout();
}

void ComposeWindowController::showError(const std::string& text) {
  errorLabel->setStringValue(text);
  // The bar sizes the label from its text, and a wrapped text makes it taller: lay the window
  // out again, or a new text would stay unseen.
  if (window() && window()->contentView()) {
    window()->contentView()->layout();
  } else if (auto* bar = errorLabel->superview()) {
    bar->layoutSubtreeIfNeeded();
  }
}

}  // namespace mail
