/*
 * Builds and drives the window that shows one message: header, body, optional attachment strip and
 * toolbar. Construction reads the remote-image setting, builds the views and then loads the body;
 * the setting must come first because the toolbar depends on it. A content view places the parts
 * through pointers filled in while the window is built. Message actions run a callback of the
 * owner and close the window, whereas saving leaves it open. Toolbar and menu actions refer to the
 * reader weakly, but a running save holds it until its last step is over.
 */
#include "mail/windows/reader/GmailReadView.h"

#include "app/AppSettings.h"
#include "mail/message/ReaderAttachments.h"
#include "mail/model/MailProviderKind.h"
#include "mail/windows/reader/ReaderDateFormat.h"
#include "mail/windows/reader/ReaderExport.h"
#include "mail/windows/reader/ReaderHeader.h"
#include "mail/windows/reader/ReaderTextView.h"
#include "platform/TextView.h"
#include "platform/Alert.h"
#include "platform/BackgroundQueue.h"
#include "platform/Button.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Menu.h"
#include "platform/SavePanel.h"
#include "platform/SeparatorBox.h"
#include "platform/StackView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <cmath>
#include <fmt/format.h>

namespace mail {
namespace {

// Left and right margin of the header, strip and toolbar; the separator and the body use the full
// width.
constexpr double kSide = 16;

std::unique_ptr<platform::Window> makeWindow(const std::string& subject) {
  using namespace platform::WindowStyle;
  auto window = std::make_unique<platform::Window>(
      platform::Rect::make(0, 0, GmailReadView::kWidth, GmailReadView::kHeight), titled | closable | miniaturizable | resizable);
  window->setTitle(subject);
  return window;
}

// The window's content: header, separator, body, attachment strip and toolbar placed as the
// reader's layout asks, again at every resize.
class ReaderContentView : public platform::View {
 public:
  // These pointers only borrow: the views are owned as subviews of this one, and buildLayout fills
  // the pointers in. strip stays null when the message has no visible attachment.
  platform::View* header = nullptr;
  platform::View* separator = nullptr;
  platform::View* body = nullptr;
  platform::View* strip = nullptr;
  platform::View* toolbar = nullptr;

  // In a flipped view y grows downwards, so each top computed in layout is a distance from the
  // upper edge.
  bool isFlipped() const override { return true; }
  void layout() override {
    const double w = frame().width();
    const double h = frame().height();
    // A resize can arrive before buildLayout has set the pointers, so nothing is placed until the
    // four required parts exist. strip is not tested here because it is optional.
    if (!header || !separator || !body || !toolbar) return;
    const platform::Size headerSize = header->fittingSize();
    header->setFrame(platform::Rect::make(kSide, 14, std::max(0.0, w - 2 * kSide), headerSize.height));
    header->layout();
    const double separatorTop = 14 + headerSize.height + 10;
    separator->setFrame(platform::Rect::make(0, separatorTop, w, 1));
    const double toolbarHeight = toolbar->fittingSize().height;
    const double toolbarTop = h - 14 - toolbarHeight;
    toolbar->setFrame(platform::Rect::make(kSide, toolbarTop, std::max(0.0, w - 2 * kSide), toolbarHeight));
    toolbar->layout();
    double bodyBottom = toolbarTop - 10;
    // The body gets what the other parts leave. With a height of 600, a header of 60 and a toolbar
    // of 28, the separator lies at 84 and the toolbar at 558, so the body runs from 85 to 548. A
    // strip takes 518 to 548 and moves the end of the body up to 510.
    if (strip) {
      strip->setFrame(platform::Rect::make(kSide, toolbarTop - 10 - 30, std::max(0.0, w - 2 * kSide), 30));
      strip->layout();
      bodyBottom = toolbarTop - 10 - 30 - 8;
    }
    // In a low window the toolbar can rise above the separator, which would make the height
    // negative without the clamp.
    body->setFrame(platform::Rect::make(0, separatorTop + 1, w, std::max(0.0, bodyBottom - separatorTop - 1)));
    body->layout();
  }

 protected:
  void didResize(platform::Size oldSize) override {
    View::didResize(oldSize);
    layout();
  }
};

std::unique_ptr<platform::View> headerView(const std::string& subject, const std::vector<ReaderHeaderRow>& rows) {
  auto column = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  column->setAlignment(platform::StackAlignment::leading);
  column->setSpacing(8);
  auto title = platform::TextField::label(subject);
  title->setFont(platform::TextLayout::boldSystemFont(16));
  title->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  title->setMaximumNumberOfLines(1);
  column->addArrangedSubview(std::move(title));
  auto list = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  list->setAlignment(platform::StackAlignment::leading);
  list->setSpacing(6);
  for (const ReaderHeaderRow& row : rows) {
    auto line = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
    line->setSpacing(8);
    auto name = platform::TextField::label(row.label);
    name->setFont(platform::TextLayout::systemFont(12));
    name->setTextColor(platform::NamedColor::secondaryLabel);
    name->setAlignment(platform::TextAlignment::right);
    // The fixed width lets the values of all rows start at the same x, and the high hugging
    // priority keeps the name from being stretched.
    name->setFixedWidth(60);
    name->setHuggingPriority(1000, platform::Orientation::horizontal);
    auto value = platform::TextField::label(row.value);
    value->setFont(platform::TextLayout::systemFont(12));
    value->setLineBreakMode(platform::LineBreakMode::truncatingTail);
    value->setMaximumNumberOfLines(1);
    // A long value is cut to one line, so the tooltip is where it can be read in full.
    value->setToolTip(row.value);
    line->addArrangedSubview(std::move(name));
    line->addArrangedSubview(std::move(value));
    list->addArrangedSubview(std::move(line));
  }
  column->addArrangedSubview(std::move(list));
  return column;
}

std::unique_ptr<platform::Button> iconButton(const std::string& symbolName, const std::string& toolTip,
                                             std::function<void()> action) {
  auto button = std::make_unique<platform::Button>("");
  button->setImage(platform::SymbolCatalogue::symbol(symbolName));
  // The button shows only its image, so its purpose must be given as text for assistive tools.
  button->setAccessibilityLabel(toolTip);
  button->setImagePosition(platform::ImagePosition::imageOnly);
  button->setBezelStyle(platform::BezelStyle::rounded);
  button->setToolTip(toolTip);
  button->setAction(std::move(action));
  return button;
}

}  // namespace

// The base class is initialised before the members, so the window title is read from fullMessage
// before that is moved into message. Later code must use the member, not the parameter.
GmailReadView::GmailReadView(GmailFullMessage fullMessage, Callbacks actions, bool send, bool manage)
    : ManagedWindowController(makeWindow(fullMessage.envelope.subject)),
      message(std::move(fullMessage)),
      callbacks(std::move(actions)),
      canSend(send),
      canManage(manage) {
  // This must be known before buildLayout, because makeToolbar uses it to decide whether to offer
  // the Load Images button.
  remoteImagesAllowed = AppSettings::shared().flag(std::string(kAutoLoadRemoteImagesKey), false);
  buildLayout();
  fitAndCenterOnDodiRerScreen();
  loadBody();
}

GmailReadView::~GmailReadView() = default;


void GmailReadView::focusInitialField() {
  if (!window() || !bodyView) return;
  // A plain body takes the keyboard in its text view, where the selection is.
  auto* text = dynamic_cast<ReaderTextView*>(bodyView);
  window()->makeFirstResponder(text ? static_cast<platform::View*>(&text->textView()) : bodyView);
}

// saveAsText exports these same rows, so a change here alters saved files as well as the window.
// To, Cc and Account are left out when they have no usable value; From and Date always appear,
// with a placeholder or an empty value if need be.
std::vector<ReaderHeaderRow> GmailReadView::headerRows(const GmailFullMessage& message) {
  std::vector<ReaderHeaderRow> rows;
  // The full sender line is preferred, and the sender from the envelope is used only when cleaning
  // leaves nothing of it.
  auto from = ReaderHeader::clean(message.fromFull);
  if (!from) from = ReaderHeader::clean(message.envelope.from);
  rows.push_back({"From", from.value_or("(unknown sender)")});
  if (auto to = ReaderHeader::clean(message.toLine)) rows.push_back({"To", *to});
  if (auto cc = ReaderHeader::clean(message.ccLine)) rows.push_back({"Cc", *cc});
  rows.push_back({"Date", ReaderHeader::clean(ReaderDateFormat::string(message.envelope.date)).value_or("")});
  if (auto account = ReaderHeader::clean(message.envelope.accountEmail)) {
    if (auto label = ReaderHeader::clean(providerLabel(message.envelope.accountId))) {
      rows.push_back({"Account", *account + " - " + *label});
    } else {
      rows.push_back({"Account", *account});
    }
  }
  return rows;
}

std::string GmailReadView::providerLabel(std::string_view accountId) {
  // Empty pieces are dropped before the split is counted: the first piece is the first
  // non-empty run between colons (":fastmail:x" names fastmail).
  const std::size_t begin = std::min(accountId.find_first_not_of(':'), accountId.size());
  // For an id that is empty or made of colons, begin equals the size and first is empty. Without
  // the std::min above, substr would get npos and throw.
  std::string_view first = accountId.substr(begin);
  first = first.substr(0, first.find(':'));
  // An unrecognised provider name is shown as Gmail.
  switch (mailProviderKind(first).value_or(MailProviderKind::gmail)) {
    case MailProviderKind::gmailIMAP: return "Gmail (App Password)";
    case MailProviderKind::outlook: return "Outlook";
    case MailProviderKind::icloud: return "iCloud";
    case MailProviderKind::yahoo: return "Yahoo";
    case MailProviderKind::fastmail: return "Fastmail";
    case MailProviderKind::imap: return "IMAP";
    case MailProviderKind::gmail: return "Gmail";
  }
  return "Gmail";
}

std::string GmailReadView::describe(const MailError& error) {
  switch (error.kind) {
    case MailError::Kind::http:
      // A status of 0 or less means there is no server answer to quote, so the text speaks of the
      // connection instead.
      return error.status > 0 ? fmt::format("The server answered with status {}.", error.status)
                              : "The server could not be reached.";
    case MailError::Kind::auth: return "The account needs to sign in again.";
    case MailError::Kind::decode: return "The server's answer could not be read.";
    case MailError::Kind::notSignedIn: return "The account is not signed in.";
    case MailError::Kind::insufficientScope: return "The account did not grant access to this.";
  }
  return "The operation could not be completed.";
}

std::unique_ptr<platform::View> GmailReadView::makeToolbar() {
  auto bar = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  bar->setSpacing(8);
  // toolbar_ holds plain pointers to buttons that the bar owns, so entries of an earlier bar must
  // go before new ones are added.
  toolbar_.clear();
  // Actions reach the reader weakly: the window's views may outlive it.
  const platform::WeakRef<GmailReadView> weak = this;
  // Turns a member function into a button action that does nothing once the reader is gone.
  const auto act = [weak](void (GmailReadView::*member)()) -> std::function<void()> {
    return [weak, member] {
      if (GmailReadView* self = weak.get()) (self->*member)();
    };
  };
  const auto add = [&](std::unique_ptr<platform::Button> button) {
    toolbar_.push_back(&bar->addArrangedSubview(std::move(button)));
  };
  if (canSend) {
    add(iconButton("arrowshape.turn.up.left", "Reply", act(&GmailReadView::replyTapped)));
    add(iconButton("arrowshape.turn.up.left.2", "Reply All", act(&GmailReadView::replyAllTapped)));
    add(iconButton("arrowshape.turn.up.right", "Forward", act(&GmailReadView::forwardTapped)));
  }
  if (canManage) {
    add(iconButton("archivebox", "Archive", act(&GmailReadView::archiveTapped)));
    add(iconButton("envelope.badge", "Mark As Unread", act(&GmailReadView::markUnreadTapped)));
    add(iconButton("trash", "Delete", act(&GmailReadView::deleteTapped)));
    add(iconButton("exclamationmark.octagon", "Report Spam", act(&GmailReadView::spamTapped)));
  }
  auto spacer = std::make_unique<platform::View>();
  // Hugs less than the buttons, so it takes the free width and the last four sit at the right.
  spacer->setHuggingPriority(249, platform::Orientation::horizontal);
  spacer->setFrameSize(platform::Size{0, 0});
  bar->addArrangedSubview(std::move(spacer));
  // The button appears only when there is something to load: remote images are not yet allowed and
  // the HTML mentions some. In other cases loadImagesButton is not set here.
  if (!remoteImagesAllowed && message.bodyHTML && mentionsRemoteImages(*message.bodyHTML)) {
    add(iconButton("photo", "Load Images", act(&GmailReadView::loadImagesTapped)));
    loadImagesButton = toolbar_.back();
  }
  add(iconButton("square.and.arrow.down", "Save\u2026", {}));
  // The save action needs its own button to place the menu under it. The button is therefore added
  // with an empty action and gets the real one once its pointer is known.
  platform::Button* save = toolbar_.back();
  save->setAction([weak, save] {
    if (GmailReadView* self = weak.get()) self->saveTapped(*save);
  });
  add(iconButton("safari", "Open In Browser", act(&GmailReadView::openBrowserTapped)));
  auto close = std::make_unique<platform::Button>("Close");
  close->setBezelStyle(platform::BezelStyle::rounded);
  close->setKeyEquivalent("\x1b");
  close->setToolTip("Close (Esc)");
  close->setAction(act(&GmailReadView::closeTapped));
  add(std::move(close));
  return bar;
}

void GmailReadView::buildLayout() {
  if (!window()) return;
  auto root = std::make_unique<ReaderContentView>();
  const platform::Rect content = window()->contentRectForFrameRect(window()->frame());
  root->setFrame(platform::Rect::make(0, 0, content.width(), content.height()));
  root->header = &root->addSubview(headerView(message.envelope.subject, headerRows(message)));
  root->separator = &root->addSubview(std::make_unique<platform::SeparatorBox>());
  auto body = makeBodyView();
  // The pointer is taken before ownership moves to root; the view itself stays where it is in
  // memory, so bodyView remains valid as long as root keeps it.
  bodyView = body.get();
  root->body = &root->addSubview(std::move(body));
  visibleAttachments = ReaderAttachments::visible(message.attachments);
  // The strip is created only for a non-empty list, and a null strip tells the layout to give its
  // space to the body.
  if (!visibleAttachments.empty()) root->strip = &root->addSubview(makeAttachmentStrip());
  root->toolbar = &root->addSubview(makeToolbar());
  // By now each part has been added, so this first complete layout sees them all; the earlier
  // setFrame came before any pointer was set.
  root->layout();
  window()->setContentView(std::move(root));
}

// The callback runs while the window is still open, and the close follows. An empty callback is
// skipped, so a button whose action was not supplied still closes the window.
void GmailReadView::closeAfter(const std::function<void()>& callback) {
  if (callback) callback();
  if (window()) window()->close();
}

void GmailReadView::replyTapped() {
  // The argument tells the two replies apart, false here and true for Reply All. The lambda handed
  // to closeAfter is never empty, so onReply needs its own test inside it.
  closeAfter([this] {
    if (callbacks.onReply) callbacks.onReply(false);
  });
}
void GmailReadView::replyAllTapped() {
  closeAfter([this] {
    if (callbacks.onReply) callbacks.onReply(true);
  });
}
void GmailReadView::forwardTapped() { closeAfter(callbacks.onForward); }
void GmailReadView::archiveTapped() { closeAfter(callbacks.onArchive); }
void GmailReadView::markUnreadTapped() { closeAfter(callbacks.onMarkUnread); }
void GmailReadView::deleteTapped() { closeAfter(callbacks.onTrash); }
void GmailReadView::spamTapped() { closeAfter(callbacks.onSpam); }
void GmailReadView::openBrowserTapped() { closeAfter(callbacks.onOpenInBrowser); }
// nullptr becomes an empty function, which leaves only the closing.
void GmailReadView::closeTapped() { closeAfter(nullptr); }

void GmailReadView::saveTapped(platform::Button& sender) {
  auto menu = std::make_shared<platform::Menu>();
  const platform::WeakRef<GmailReadView> weak = this;
  menu->addItem("Save As Email (.eml)\u2026", [weak](platform::MenuItem&) {
    if (GmailReadView* self = weak.get()) self->saveAsEML();
  });
  menu->addItem("Save As Plain Text (.txt)\u2026", [weak](platform::MenuItem&) {
    if (GmailReadView* self = weak.get()) self->saveAsText();
  });
  // Just below the button.
  const platform::Rect onScreen = sender.convertToScreen(sender.bounds());
  // Screen coordinates grow upwards, so minY is the lower edge of the button and subtracting 4
  // leaves a small gap below it.
  menu->popUp(nullptr, platform::Point{onScreen.minX(), onScreen.minY() - 4});
}

void GmailReadView::presentSaveError(const std::string& description, const std::string& title) {
  platform::Alert alert;
  alert.style = platform::AlertStyle::warning;
  alert.messageText = title;
  alert.informativeText = description;
  // A sheet needs a visible window to hang from; without one the alert runs as a modal dialog of
  // its own.
  if (window() && window()->isVisible()) {
    alert.beginSheetModal(*window(), nullptr);
  } else {
    alert.runModal();
  }
}

void GmailReadView::runSavePanel(const platform::SavePanel& panel, std::function<void(const std::string&)> write) {
  // With a window the panel is a sheet and write is called from its completion, so write must own
  // everything it uses. Without a window the panel runs modally and write is called before this
  // method returns. When the panel is cancelled there is no path and write is not called.
  if (window()) {
    panel.beginSheetModal(*window(), [write = std::move(write)](std::optional<std::string> path) {
      if (path) write(*path);
    });
    return;
  }
  if (auto path = panel.runModal()) write(*path);
}

namespace {
platform::SavePanel savePanel(const std::string& title, const std::string& name, const std::string& type) {
  platform::SavePanel panel;
  panel.title = title;
  panel.canCreateDirectories = true;
  panel.isExtensionHidden = false;
  panel.allowedContentTypes = {type};
  panel.nameFieldStringValue = name;
  return panel;
}
}  // namespace

void GmailReadView::saveAsEML() {
  const auto panel = savePanel("Save Email", ReaderExport::withExtension(ReaderExport::safeFilename(message.envelope.subject, "email"), "eml"),
                               "com.apple.mail.email");
  // The flow holds the reader until it ends, so its error can still be shown.
  auto self = std::static_pointer_cast<GmailReadView>(shared_from_this());
  // The destination is chosen first and the raw message is requested only afterwards, so a
  // cancelled panel causes no fetch.
  runSavePanel(panel, [self](const std::string& path) {
    if (!self->callbacks.onFetchRawMessage) return;
    self->callbacks.onFetchRawMessage([self, path](MailResult<MessageBytes> bytes) {
      if (!bytes) {
        self->presentSaveError(describe(bytes.error()), "Couldn\u2019t save the email");
        return;
      }
      // The file is written off the main queue so that a large message does not hold up the
      // window. An error returns to the main queue as text, because the alert has to be shown
      // there.
      platform::BackgroundQueue::async(platform::QualityOfService::utility, [self, path, data = std::move(*bytes)] {
        auto written = platform::Files::writeAtomically(
            path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), platform::Files::kPlainFile);
        platform::MainQueue::async([self, failure = written ? std::string() : written.error().message] {
          if (!failure.empty()) self->presentSaveError(failure, "Couldn\u2019t save the email");
        });
      });
    });
  });
}

void GmailReadView::saveAsText() {
  // The text is composed before the panel opens and copied into the closure, so nothing has to be
  // fetched once a path is chosen. Unlike the raw email, it is written directly in the panel's
  // completion.
  const std::string text = ReaderExport::plainText(message.envelope.subject, headerRows(message), message.bodyText);
  const auto panel = savePanel("Save Email as Text",
                               ReaderExport::withExtension(ReaderExport::safeFilename(message.envelope.subject, "email"), "txt"),
                               "public.plain-text");
  auto self = std::static_pointer_cast<GmailReadView>(shared_from_this());
  runSavePanel(panel, [self, text](const std::string& path) {
    if (auto written = platform::Files::writeAtomically(path, text, platform::Files::kPlainFile); !written) {
      self->presentSaveError(written.error().message, "Couldn\u2019t save the email");
    }
  });
}

void GmailReadView::placeBody(platform::View* view) {
  auto* root = window() ? dynamic_cast<ReaderContentView*>(window()->contentView()) : nullptr;
  if (!root || !view) return;
  // Both kinds of body can be subviews of the root at the same time, so the one not wanted is
  // hidden rather than removed and can be shown again later.
  for (platform::View* body : {static_cast<platform::View*>(webView), static_cast<platform::View*>(failClosedTextView)}) {
    if (body) body->setHidden(body != view);
  }
  // The layout sizes only the view in root->body, so the pointer must change before layout is
  // called. bodyView changes with it so that focusInitialField addresses the body on screen.
  root->body = view;
  bodyView = view;
  root->layout();
}

void GmailReadView::showFailClosed(const std::string&) {
  auto* root = window() ? dynamic_cast<ReaderContentView*>(window()->contentView()) : nullptr;
  // Only an HTML message has something to fall back from; for a message without HTML the body
  // stays as it is.
  if (!root || !message.bodyHTML) return;
  // The text view is built at the first call and reused by later ones, which only bring it to the
  // front again through placeBody.
  if (!failClosedTextView) {
    // The message's own plain text is preferred, and text is drawn from the HTML only when there
    // is none. An empty result is replaced by a short notice, so the window does not look blank.
    const std::string text = message.bodyText ? *message.bodyText : platform::WebView::textOfHTML(*message.bodyHTML);
    auto view = std::make_unique<ReaderTextView>(text.empty() ? std::string("(no text content)") : text);
    view->onLink = [](const std::string& url) { openExternally(url); };
    failClosedTextView = &root->addSubview(std::move(view));
  }
  placeBody(failClosedTextView);
}

}  // namespace mail
