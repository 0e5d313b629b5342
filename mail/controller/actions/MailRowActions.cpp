/*
 * Changes the lists and the search corpus at once, then asks the provider, and puts the local
 * change back if the answer is no. perform saves the envelope and the old list position, and
 * runAction reports a single yes or no to its callback. A no leads to the undo and then to
 * signalActionFailure. Callbacks that use this object test `alive` first, since an answer may come
 * after teardown.
 */
#include "mail/controller/actions/MailRowActions.h"

#include "app/AppSettings.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/dropdown/MailSearchSession.h"
#include "mail/model/GmailRowAction.h"
#include "mail/model/MailProvider.h"


namespace mail {

namespace {

// Marking read takes the row out only when the list shows unread mail alone; with all mail shown
// the row stays and just changes its state.
bool takesRowOut(GmailRowAction action, bool showAllMail) {
  switch (action) {
    case GmailRowAction::archive:
    case GmailRowAction::trash:
    case GmailRowAction::spam:
      return true;
    case GmailRowAction::markRead:
      return !showAllMail;
    case GmailRowAction::markUnread:
      return false;
  }
  return false;
}

// The provider operation of one action; its error passes through untouched.
void apiCall(GmailRowAction action, const std::string& id, MailProvider& api, MailCompletion<void> done) {
  switch (action) {
    case GmailRowAction::markRead: return api.markRead(id, std::move(done));
    case GmailRowAction::markUnread: return api.markUnread(id, std::move(done));
    case GmailRowAction::archive: return api.archive(id, std::move(done));
    case GmailRowAction::trash: return api.trash(id, std::move(done));
    case GmailRowAction::spam: return api.reportSpam(id, std::move(done));
  }
}

}  // namespace

MailRowActions::MailRowActions(Needs needs) : needs_(std::move(needs)) {}

MailRowActions::~MailRowActions() = default;

void MailRowActions::perform(GmailRowAction action, const Envelope& given) {
  // The caller's envelope may be the listed one itself; the undo needs it as it was.
  const Envelope envelope = given;
  // The context belongs to the accounts, so the provider is copied out before the list calls below
  // change that context.
  const auto* ctx = needs_.context(envelope.accountId);
  if (!ctx) return;
  auto api = ctx->api;
  const bool removes = takesRowOut(action, AppSettings::shared().flag("settings.showAllMail", false));
  std::optional<std::size_t> removedAt;
  if (removes) {
    // No position means the message was not listed; the corpus is then left alone, but the
    // provider is still asked.
    removedAt = needs_.removeListed(envelope.accountId, envelope.id);
    if (removedAt) needs_.search.forget(envelope);
  } else {
    const bool unread = action == GmailRowAction::markUnread;
    if (needs_.setListedUnread(envelope.accountId, envelope.id, unread)) needs_.search.setUnread(envelope, unread);
  }
  needs_.listsChanged();

  std::weak_ptr<bool> alive = needs_.alive;
  runAction(action, envelope.id, api, [this, alive, action, envelope, removedAt](bool applied) {
    if (applied || !alive.lock()) return;
    // The account may have gone while the request ran; nothing is restored then, but the failure
    // is still reported.
    if (needs_.context(envelope.accountId)) {
      if (!removedAt) {
        if (needs_.setListedUnread(envelope.accountId, envelope.id, envelope.isUnread)) {
          needs_.search.setUnread(envelope, envelope.isUnread);
        }
      } else {
        // An unread message archived from position 2 goes back to position 2 with its old unread
        // state, taken from the saved envelope.
        needs_.restoreListed(envelope.accountId, *removedAt, envelope);
        needs_.search.remember(envelope);
      }
    }
    needs_.listsChanged();
    signalActionFailure(action, envelope.subject);
  });
}

void MailRowActions::runAction(GmailRowAction action, const std::string& id, std::shared_ptr<MailProvider> api,
                                std::function<void(bool)> done) {
  if (!api) return done(false);
  apiCall(action, id, *api, [action, id, api, done](MailResult<void> result) {
    if (result) return done(true);
    // Only a missing permission leads to a new sign-in. The retry's result is final, so a second
    // refusal cannot loop.
    if (result.error().kind != MailError::Kind::insufficientScope) return done(false);
    // One interactive re-consent, then one retry.
    api->signIn([action, id, api, done](MailResult<SignInResult> signedIn) {
      if (!signedIn) return done(false);
      apiCall(action, id, *api, [done](MailResult<void> retried) { done(retried.has_value()); });
    });
  });
}

void MailRowActions::signalActionFailure(GmailRowAction action, const std::string& subject) {
  const std::string message = "Couldn't " + GmailRowActions::failureVerb(action) + " - try again, or reconnect.";
  if (needs_.dropDownShown()) {
    needs_.flashError(message);
    return;
  }
  std::weak_ptr<bool> alive = needs_.alive;
  needs_.notifier.notifyActionFailure(subject, action, [this, alive, message] {
    if (!alive.lock()) return;
    // Checked again because the drop-down may have been opened since the notice was posted.
    if (!needs_.dropDownShown()) needs_.openDropDown();
    needs_.flashError(message);
  });
}

}  // namespace mail
