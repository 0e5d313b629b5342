#include "mail/controller/actions/MailRowActions.h"

#include "app/AppSettings.h"
#include "mail/controller/GmailNotifier.h"
#include "mail/controller/dropdown/MailSearchSession.h"
#include "mail/model/GmailRowAction.h"
#include "mail/model/MailProvider.h"

#include <algorithm>

namespace mail {

namespace {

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

std::int64_t floorAtZero(std::int64_t value) { return std::max<std::int64_t>(value, 0); }

}  // namespace

MailRowActions::MailRowActions(Needs needs) : needs_(std::move(needs)) {}

MailRowActions::~MailRowActions() = default;

void MailRowActions::perform(GmailRowAction action, const Envelope& given) {
  // The caller's envelope may be the listed one itself; the undo needs it as it was.
  const Envelope envelope = given;
  auto* ctx = needs_.context(envelope.accountId);
  if (!ctx) return;
  auto api = ctx->api;
  const bool removes = takesRowOut(action, AppSettings::shared().flag("settings.showAllMail", false));
  std::optional<std::size_t> removedAt;
  auto& list = ctx->envelopes;
  const auto found = std::ranges::find(list, envelope.id, &Envelope::id);
  if (found != list.end()) {
    if (removes) {
      if (found->isUnread && ctx->unreadCount > 0) --ctx->unreadCount;
      removedAt = static_cast<std::size_t>(found - list.begin());
      list.erase(found);
      needs_.search.forget(envelope);
    } else if (action == GmailRowAction::markUnread) {
      if (!found->isUnread) {
        found->isUnread = true;
        ++ctx->unreadCount;
        needs_.search.setUnread(envelope, true);
      }
    } else if (found->isUnread) {
      found->isUnread = false;
      if (ctx->unreadCount > 0) --ctx->unreadCount;
      needs_.search.setUnread(envelope, false);
    }
  }
  needs_.listsChanged();

  std::weak_ptr<bool> alive = needs_.alive;
  runAction(action, envelope.id, api, [this, alive, action, envelope, removedAt](bool applied) {
    if (applied || !alive.lock()) return;
    if (auto* ctx = needs_.context(envelope.accountId)) {
      auto& list = ctx->envelopes;
      if (!removedAt) {
        const auto found = std::ranges::find(list, envelope.id, &Envelope::id);
        if (found != list.end() && found->isUnread != envelope.isUnread) {
          found->isUnread = envelope.isUnread;
          ctx->unreadCount = floorAtZero(ctx->unreadCount + (envelope.isUnread ? 1 : -1));
          needs_.search.setUnread(envelope, envelope.isUnread);
        }
      } else {
        const auto at = std::min(*removedAt, list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), envelope);
        if (envelope.isUnread) ++ctx->unreadCount;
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
    if (!needs_.dropDownShown()) needs_.openDropDown();
    needs_.flashError(message);
  });
}

}  // namespace mail
