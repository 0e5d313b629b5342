/*
 * Shows one message at a time in a reader window and opens attachments straight from the list,
 * going to web mail when the message can't be fetched. currentReaderKey_ names the message that is
 * wanted or shown and is set before the fetch, so it serves both to drop late answers and to close
 * the reader on a second click. The window itself is held only weakly here. An attachment goes
 * from the fetched message through the download and the cache to the peek panel, and its answers
 * also check that the account still has the same provider.
 */
#include "mail/controller/reader/MailReading.h"

#include "app/WindowCoordinator.h"
#include "mail/controller/MailWebLinks.h"
#include "mail/message/ReaderAttachments.h"
#include "mail/model/GmailRowAction.h"
#include "mail/model/MailProvider.h"
#include "mail/windows/dropdown/AttachmentPeekPanel.h"
#include "mail/windows/reader/AttachmentCache.h"
#include "mail/windows/reader/GmailReadView.h"
#include "mail/windows/reader/ReaderPlacementMath.h"
#include "platform/Alert.h"
#include "platform/InputState.h"
#include "platform/Menu.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"

#include <any>

namespace mail {

namespace {

// Keeps the two ids in a reader key apart: without it, account "a1" with message "2" and account
// "a" with message "12" would share a key.
constexpr char kKeySeparator = '\x01';

void closeWindowOf(const std::shared_ptr<GmailReadView>& reader) {
  if (reader && reader->window()) reader->window()->close();
}

}  // namespace

MailReading::MailReading(Needs needs) : needs_(std::move(needs)) {}

MailReading::~MailReading() = default;

void MailReading::closeReader() {
  // Clearing the key also calls off a fetch still under way, because its answer then finds no
  // matching key.
  currentReaderKey_.reset();
  if (auto reader = currentReader_.lock(); reader && reader->window()) reader->window()->close();
}

std::string MailReading::readerKey(const Envelope& envelope) {
  return envelope.accountId + kKeySeparator + envelope.id;
}

void MailReading::openMessageInWebMail(const Envelope& envelope) {
  needs_.openURL(MailWebLinks::message(envelope.messageIDHeader, needs_.provider(envelope.accountId)));
}

// Compares the provider as well as the id, so an account that has come back under the same id with
// another provider doesn't receive answers meant for the earlier one.
bool MailReading::stillSignedIn(const std::string& accountId, const std::shared_ptr<MailProvider>& api) const {
  const auto* ctx = needs_.context(accountId);
  return ctx && ctx->api == api && !ctx->account.needsReauth;
}

void MailReading::openReader(const Envelope& envelope) {
  const std::string key = readerKey(envelope);
  // Opening the same message again closes it. If its fetch is still running there is no window
  // yet, and clearing the key makes the answer go unused.
  if (currentReaderKey_ == key) {
    currentReaderKey_.reset();
    closeWindowOf(currentReader_.lock());
    return;
  }
  const auto* ctx = needs_.context(envelope.accountId);
  if (!ctx) {
    openMessageInWebMail(envelope);
    return;
  }
  if (envelope.isUnread) needs_.perform(GmailRowAction::markRead, envelope);
  // Set first, so the old reader's close handler leaves the new key in place.
  currentReaderKey_ = key;
  closeWindowOf(currentReader_.lock());
  std::weak_ptr<bool> alive = needs_.alive;
  std::shared_ptr<MailProvider> api = ctx->api;
  api->fetchFullMessage(envelope.id, [this, alive, api, envelope, key](MailResult<GmailFullMessage> result) {
    // If message B is opened while A is still being fetched, the key already names B when A's
    // answer arrives, and A is not shown.
    if (!alive.lock() || currentReaderKey_ != key) return;
    if (!result) {
      // Cleared on failure, or the next click on this message would count as closing it instead of
      // trying again.
      currentReaderKey_.reset();
      openMessageInWebMail(envelope);
      return;
    }
    presentReader(*result, api, envelope, key);
  });
}

void MailReading::presentReader(const GmailFullMessage& message, const std::shared_ptr<MailProvider>& api,
                                    const Envelope& envelope, const std::string& key) {
  needs_.rememberInboxAddresses({message.fromFull, message.toLine, message.ccLine});

  std::weak_ptr<bool> alive = needs_.alive;
  // Wraps an action so that it runs only while the controller is alive; the check comes before
  // this is used.
  auto weakly = [this, alive](std::function<void(MailReading&)> body) {
    return [this, alive, body] {
      if (alive.lock()) body(*this);
    };
  };
  auto acting = [weakly, envelope](GmailRowAction action) {
    return weakly([action, envelope](MailReading& self) { self.needs_.perform(action, envelope); });
  };
  GmailReadView::Callbacks callbacks;
  callbacks.onReply = [this, alive, envelope](bool all) {
    if (alive.lock()) needs_.reply(envelope, all);
  };
  callbacks.onForward = weakly([message](MailReading& self) { self.needs_.forward(message); });
  callbacks.onArchive = acting(GmailRowAction::archive);
  callbacks.onMarkUnread = acting(GmailRowAction::markUnread);
  callbacks.onTrash = acting(GmailRowAction::trash);
  callbacks.onSpam = acting(GmailRowAction::spam);
  callbacks.onOpenInBrowser = weakly([envelope](MailReading& self) { self.openMessageInWebMail(envelope); });
  // The downloads hold the provider, not the controller: the reader may outlive both.
  const std::string messageId = envelope.id;
  callbacks.onFetchRawMessage = [api, messageId](MailCompletion<MessageBytes> done) {
    api->fetchRawMessage(messageId, std::move(done));
  };
  callbacks.onFetchAttachment = [api, messageId](const MailAttachment& attachment, MailCompletion<MessageBytes> done) {
    api->fetchAttachment(messageId, attachment.id, std::move(done));
  };

  auto reader = std::make_shared<GmailReadView>(message, std::move(callbacks), true, true);
  // Done before presenting, so the window has its place when it appears. Without a drop-down the
  // position is left to the window.
  positionReaderLeftOfPopover(*reader);
  needs_.windows.present(reader, nullptr, true);
  // setOnClose() takes one handler, so the one already there is kept and called first. It runs
  // even after the controller is gone; only the bookkeeping after it depends on the token.
  auto previous = reader->onClose();
  reader->setOnClose([this, alive, previous, key] {
    if (previous) previous();
    if (!alive.lock()) return;
    currentReader_.reset();
    // When the user closes the window the key still matches and is cleared, so the next click
    // opens the message again.
    if (currentReaderKey_ == key) currentReaderKey_.reset();
  });
  currentReader_ = reader;
}

void MailReading::closeReaderIfAccount(const std::string& sub) {
  // The separator is part of the prefix, so account "ab" doesn't also match the keys of account
  // "abc".
  if (!currentReaderKey_ || !currentReaderKey_->starts_with(sub + kKeySeparator)) return;
  currentReaderKey_.reset();
  closeWindowOf(currentReader_.lock());
}

void MailReading::positionReaderLeftOfPopover(GmailReadView& reader) {
  platform::Window* dropDown = needs_.dropDownWindow();
  platform::Window* window = reader.window();
  if (!dropDown || !window) return;
  // The visible area comes from the drop-down's screen, else from the main screen; with neither,
  // the drop-down's own frame stands in.
  platform::Rect visible = dropDown->frame();
  if (auto screen = dropDown->screen()) {
    visible = screen->visibleFrame;
  } else if (auto main = platform::Screens::main()) {
    visible = main->visibleFrame;
  }
  const platform::Size size = window->frame().size;
  const auto origin = ReaderPlacementMath::origin(dropDown->frame(), visible, size);
  window->setFrame(platform::Rect{origin, size}, false);
}

// What happens depends on the visible attachments: none opens the reader, one opens directly, and
// several bring up a menu to pick from. Without an account context it goes through openReader(),
// which turns to web mail.
void MailReading::openAttachmentFromList(const Envelope& envelope, platform::Point at) {
  const auto* ctx = needs_.context(envelope.accountId);
  if (!ctx) {
    openReader(envelope);
    return;
  }
  std::weak_ptr<bool> alive = needs_.alive;
  std::shared_ptr<MailProvider> api = ctx->api;
  api->fetchFullMessage(envelope.id, [this, alive, api, envelope, at](MailResult<GmailFullMessage> result) {
    if (!alive.lock() || !stillSignedIn(envelope.accountId, api)) return;
    if (!result) {
      openMessageInWebMail(envelope);
      return;
    }
    const auto attachments = ReaderAttachments::visible(result->attachments);
    if (attachments.empty()) {
      openReader(envelope);
      return;
    }
    if (attachments.size() == 1) {
      openCachedAttachment(attachments.front(), envelope.accountId, envelope.id, api, at);
      return;
    }
    platform::Menu menu;
    for (const auto& attachment : attachments) {
      auto& item = menu.addItem(attachment.filename, [this, alive](platform::MenuItem& sender) {
        if (alive.lock()) attachmentPicked(sender);
      });
      item.setRepresentedObject(attachment);
    }
    // Has to be set before the menu opens, because attachmentPicked() reads it and does nothing
    // without it.
    pendingAttachmentOpen_ = PendingAttachmentOpen{envelope.accountId, envelope.id, api, at};
    // A point of 0, 0 counts as no position given, and the menu then opens at the mouse.
    const bool atOrigin = at.x == 0 && at.y == 0;
    menu.popUp(nullptr, atOrigin ? platform::InputState::mouseLocation() : at);
    // Events handled while the menu is open can tear the controller down, so the token is checked
    // again before the member is touched.
    if (alive.lock()) pendingAttachmentOpen_.reset();
  });
}

void MailReading::attachmentPicked(platform::MenuItem& sender) {
  const auto* attachment = std::any_cast<MailAttachment>(&sender.representedObject());
  if (!attachment || !pendingAttachmentOpen_) return;
  // Copied, so the call below doesn't depend on the member staying set.
  const PendingAttachmentOpen pending = *pendingAttachmentOpen_;
  openCachedAttachment(*attachment, pending.accountId, pending.messageId, pending.api, pending.point);
}

void MailReading::openCachedAttachment(const MailAttachment& attachment, const std::string& accountId,
                                           const std::string& messageId, std::shared_ptr<MailProvider> api,
                                           platform::Point at) {
  std::weak_ptr<bool> alive = needs_.alive;
  // Shared by the download and the cache step. It stays silent once the account is gone or
  // changed, since an alert about it would no longer help.
  auto fail = [this, alive, accountId, api, filename = attachment.filename] {
    if (!alive.lock() || !stillSignedIn(accountId, api)) return;
    platform::SharedApplication::activateIgnoringOtherApps();
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText = "Couldn't open the attachment";
    alert.informativeText = "\u201C" + filename + "\u201D couldn't be downloaded. Check your connection and try again.";
    alert.buttons = {"OK"};
    alert.runModal();
  };
  const AttachmentCache::Key key{accountId, messageId, attachment.id};
  api->fetchAttachment(messageId, attachment.id,
                       [this, alive, fail, key, api, filename = attachment.filename, at](MailResult<MessageBytes> bytes) {
                         if (!bytes) return fail();
                         AttachmentCache::store(std::string(bytes->begin(), bytes->end()), key, filename,
                                                [this, alive, fail, key, api, at](AttachmentCache::StoreResult stored) {
                                                  if (!stored) return fail();
                                                  if (!alive.lock() || !stillSignedIn(key.accountId, api)) return;
                                                  // Made on first use and kept, so later attachments
                                                  // reuse the same panel.
                                                  if (!attachmentPeek_) attachmentPeek_ = std::make_unique<AttachmentPeekPanel>();
                                                  std::optional<platform::Rect> avoiding;
                                                  // Asked for only now, as the drop-down may have
                                                  // moved or closed during the download.
                                                  if (auto* window = needs_.dropDownWindow()) avoiding = window->frame();
                                                  attachmentPeek_->show(*stored, at, avoiding);
                                                });
                       });
}

}  // namespace mail
