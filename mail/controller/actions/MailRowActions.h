#pragma once

#include "mail/controller/accounts/MailAccountContext.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mail {

class GmailNotifier;
class MailSearchSession;
enum class GmailRowAction;

// The row actions (mark read or unread, archive, trash, spam) from the list, the reader and
// the notices: optimistic in the lists and the corpus, undone and reported when the server
// refuses. Made and owned by the mail controller, which lends it the search and passes in what
// the actions need of the accounts and the drop-down; main thread only. It keeps no state.
class MailRowActions {
 public:
  struct Needs {
    // Expires when the controller tears down: the servers' answers then change nothing.
    std::weak_ptr<bool> alive;
    GmailNotifier& notifier;
    // The corpus follows the lists.
    MailSearchSession& search;
    // The account's context, if it has one; the accounts alone write it.
    std::function<const MailAccountContext*(const std::string&)> context;
    // The listed message read or unread, or taken out and put back where it stood (the
    // accounts' calls of those names).
    std::function<bool(const std::string& accountId, const std::string& messageId, bool unread)> setListedUnread;
    std::function<std::optional<std::size_t>(const std::string& accountId, const std::string& messageId)> removeListed;
    std::function<void(const std::string& accountId, std::size_t at, const Envelope& envelope)> restoreListed;
    // The icon and the shown drop-down follow the lists.
    std::function<void()> listsChanged;
    std::function<bool()> dropDownShown;
    // Opens the drop-down under the icon (or where it last opened) when it is not shown.
    std::function<void()> openDropDown;
    // The drop-down shows the failure for a moment.
    std::function<void(const std::string&)> flashError;
  };

  explicit MailRowActions(Needs needs);
  ~MailRowActions();
  MailRowActions(const MailRowActions&) = delete;
  MailRowActions& operator=(const MailRowActions&) = delete;

  void perform(GmailRowAction action, const Envelope& envelope);
  // The provider operation with one re-consent when permission is missing; `done` learns
  // whether it was applied.
  void runAction(GmailRowAction action, const std::string& id, std::shared_ptr<MailProvider> api,
                 std::function<void(bool)> done);
  void signalActionFailure(GmailRowAction action, const std::string& subject);

 private:
  Needs needs_;
};

}  // namespace mail
