#pragma once

#include "mail/controller/accounts/MailAccountContext.h"
#include "mail/controller/reader/PendingAttachmentOpen.h"
#include "mail/model/MailAttachment.h"
#include "mail/model/MailProviderKind.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WindowCoordinator;

namespace platform {
class MenuItem;
class Window;
}  // namespace platform

namespace mail {

class AttachmentPeekPanel;
class GmailReadView;
enum class GmailRowAction;
struct GmailFullMessage;

// The reader beside the drop-down, and the attachments opened from the list into the peek
// panel. Made and owned by the mail controller, which passes in what reading needs of the
// accounts, the row actions and compose; main thread only.
class MailReading {
 public:
  struct Needs {
    // Expires when the controller tears down: late answers and the reader's close then do nothing.
    std::weak_ptr<bool> alive;
    WindowCoordinator& windows;
    // The account's context, if it has one.
    std::function<const MailAccountContext*(const std::string&)> context;
    // The row action on a listed message (the reader's buttons, reading an unread message).
    std::function<void(GmailRowAction, const Envelope&)> perform;
    // Remembers the addresses of a read message for compose's suggestions.
    std::function<void(const std::vector<std::optional<std::string>>&)> rememberInboxAddresses;
    std::function<void(const Envelope&, bool all)> reply;
    std::function<void(const GmailFullMessage&)> forward;
    // The provider kind of an account id (or the first account's).
    std::function<MailProviderKind(const std::optional<std::string>&)> provider;
    std::function<void(const std::string&)> openURL;
    // The drop-down's window, when it has one.
    std::function<platform::Window*()> dropDownWindow;
  };

  explicit MailReading(Needs needs);
  ~MailReading();
  MailReading(const MailReading&) = delete;
  MailReading& operator=(const MailReading&) = delete;

  // The key of the message the reader shows or is fetching: account id, U+0001, message id.
  static std::string readerKey(const Envelope& envelope);
  // Opens the message in the reader, or closes the reader when it shows that message.
  void openReader(const Envelope& envelope);
  // Closes the reader when it shows (or is fetching) a message of the account.
  void closeReaderIfAccount(const std::string& sub);
  // The controller tears down: the reader closes and forgets its message.
  void closeReader();
  void positionReaderLeftOfPopover(GmailReadView& reader);
  std::shared_ptr<GmailReadView> currentReader() const { return currentReader_.lock(); }
  const std::optional<std::string>& currentReaderKey() const { return currentReaderKey_; }

  // Attachments opened from the list.
  void openAttachmentFromList(const Envelope& envelope, platform::Point at);
  void attachmentPicked(platform::MenuItem& sender);
  void openCachedAttachment(const MailAttachment& attachment, const std::string& accountId, const std::string& messageId,
                            std::shared_ptr<MailProvider> api, platform::Point at);
  const std::optional<PendingAttachmentOpen>& pendingAttachmentOpen() const { return pendingAttachmentOpen_; }
  AttachmentPeekPanel* attachmentPeek() const { return attachmentPeek_.get(); }

 private:
  void presentReader(const GmailFullMessage& message, const std::shared_ptr<MailProvider>& api, const Envelope& envelope,
                     const std::string& key);
  void openMessageInWebMail(const Envelope& envelope);
  // Whether the account still has a usable context served by `api`: an answer that comes
  // back after a sign-out or a re-add changes nothing.
  bool stillSignedIn(const std::string& accountId, const std::shared_ptr<MailProvider>& api) const;

  Needs needs_;
  std::weak_ptr<GmailReadView> currentReader_;
  std::optional<std::string> currentReaderKey_;
  std::optional<PendingAttachmentOpen> pendingAttachmentOpen_;
  std::unique_ptr<AttachmentPeekPanel> attachmentPeek_;
};

}  // namespace mail
