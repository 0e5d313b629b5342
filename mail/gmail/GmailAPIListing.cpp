/*
 * Lists messages in two stages: one request for the matching ids, then one metadata request per
 * id, run in batches, until a single sorted result goes to the caller. The unread and inbox lists
 * run a second id query beside this to learn which messages carry attachments, and join the two
 * answers; a search does without it. Plain counters and flags steer the work, because completions
 * come back on the main queue.
 */
#include "mail/gmail/GmailAPI.h"

#include "mail/gmail/GmailMessageMap.h"
#include "mail/gmail/GmailModels.h"
#include "mail/gmail/GmailURLs.h"
#include "platform/Clock.h"

#include <algorithm>

namespace mail {
namespace {

const std::vector<std::string> kEnvelopeHeaders = {"From", "Subject", "Date", "Message-ID"};

// One listing's metadata fetches, run batch after batch.
struct Batches {
  std::vector<std::string> ids;
  std::size_t next = 0;
  std::size_t pending = 0;
  // Filled in order of arrival, not of the ids, which is why the result is sorted at the end.
  std::vector<Envelope> batch;
  std::vector<Envelope> collected;
  // launching is true while the loop in runNext is on the stack; again then tells that loop that a
  // batch ended meanwhile.
  bool launching = false;
  bool again = false;
};

}  // namespace

void GmailAPI::inboxUnreadCount(MailCompletion<std::int64_t> done) {
  apiGet<GmailLabel>(GmailURLs::inboxLabel(origins_.gmail), GmailLabel::fromJson,
                     [done = std::move(done)](MailResult<GmailLabel> label) mutable {
                       if (!label) return deliver(std::move(done), std::unexpected(std::move(label.error())));
                       deliver(std::move(done), label->messagesUnread.value_or(0));
                     });
}

void GmailAPI::listUnread(std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  listMarkingAttachments("is:unread in:inbox", max, std::move(done));
}

void GmailAPI::listInbox(std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  listMarkingAttachments("in:inbox", max, std::move(done));
}

void GmailAPI::search(std::string query, std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  listing(query, max, [done = std::move(done)](MailResult<std::vector<Envelope>> envelopes) mutable {
    deliver(std::move(done), std::move(envelopes));
  });
}

void GmailAPI::listing(const std::string& query, std::int64_t max, Then<std::vector<Envelope>> then) {
  apiGet<MessageListResponse>(
      GmailURLs::messageList(origins_.gmail, query, max), MessageListResponse::fromJson,
      [self = self(), then = std::move(then)](MailResult<MessageListResponse> list) {
        // Losing the id list fails the whole listing, while losing one message's metadata merely
        // drops that message.
        if (!list) return then(std::unexpected(std::move(list.error())));
        auto batches = std::make_shared<Batches>();
        // An answer without messages gives no ids, and the first run hands over an empty list.
        for (const MessageRef& ref : list->messages.value_or(std::vector<MessageRef>{})) batches->ids.push_back(ref.id);
        // Starts the next batch, or hands over the whole result once none is left. A batch
        // whose fetches all fail at once ends inside the loop: the loop then goes on, so
        // batches never nest on the stack.
        auto runNext = std::make_shared<std::function<void()>>();
        *runNext = [self, batches, then, weakNext = std::weak_ptr(runNext)]() {
          if (batches->launching) {
            batches->again = true;
            return;
          }
          // The function holds just a weak pointer to itself, since a strong one would form a
          // cycle that never frees it. The strong copy goes into the fetch callbacks and keeps it
          // alive between batches.
          const auto next = weakNext.lock();
          batches->launching = true;
          do {
            batches->again = false;
            if (batches->next >= batches->ids.size()) {
              batches->launching = false;
              std::ranges::stable_sort(batches->collected, [](const Envelope& a, const Envelope& b) { return a.date > b.date; });
              return then(std::move(batches->collected));
            }
            const std::size_t first = batches->next;
            const std::size_t end = std::min(batches->ids.size(), first + kListingBatch);
            // The full count is set before the first fetch, which may fail at once: a count raised
            // fetch by fetch could reach 0 early. For 30 ids the batches cover 0-11, 12-23 and
            // 24-29, with pending at 12, 12 and 6.
            batches->pending = end - first;
            batches->next = end;
            for (std::size_t index = first; index < end; ++index) {
              self->fetchEnvelope(batches->ids[index], [batches, next](MailResult<Envelope> envelope) {
                // A message whose metadata did not come is left out.
                if (envelope) batches->batch.push_back(std::move(*envelope));
                if (--batches->pending > 0) return;
                std::ranges::move(batches->batch, std::back_inserter(batches->collected));
                // The moved-from envelopes still occupy the vector and would be collected again
                // with the next batch.
                batches->batch.clear();
                (*next)();
              });
            }
          } while (batches->again);
          // The batch is still under way; its last completion calls in anew and starts the next
          // one.
          batches->launching = false;
        };
        (*runNext)();
      });
}

void GmailAPI::listMarkingAttachments(const std::string& query, std::int64_t max, MailCompletion<std::vector<Envelope>> done) {
  struct Join {
    std::optional<MailResult<std::vector<Envelope>>> listing;
    std::optional<std::set<std::string>> attachmentIDs;
    MailCompletion<std::vector<Envelope>> done;
  };
  auto join = std::make_shared<Join>();
  join->done = std::move(done);
  // Answers once the listing has failed, or once both have come.
  const auto settle = [join] {
    // done is emptied by the first answer, so the completion that arrives after a failed listing
    // does nothing.
    if (!join->done || !join->listing) return;
    if (!*join->listing) return deliver(std::exchange(join->done, nullptr), std::move(*join->listing));
    if (!join->attachmentIDs) return;
    std::vector<Envelope> envelopes = std::move(**join->listing);
    // An empty set may also mean that the attachment query failed, so the flags from the metadata
    // are left alone. Otherwise the set decides: ids a and c over messages a, b, c give true,
    // false, true.
    if (!join->attachmentIDs->empty()) {
      for (Envelope& envelope : envelopes) envelope.hasAttachments = join->attachmentIDs->contains(envelope.id);
    }
    deliver(std::exchange(join->done, nullptr), std::move(envelopes));
  };
  listing(query, max, [join, settle](MailResult<std::vector<Envelope>> envelopes) {
    join->listing = std::move(envelopes);
    settle();
  });
  attachmentIDs(query, max, [join, settle](std::set<std::string> ids) {
    join->attachmentIDs = std::move(ids);
    settle();
  });
}

// Cannot report failure: an error becomes an empty set, since a listing is still of use without
// the marks.
void GmailAPI::attachmentIDs(const std::string& query, std::int64_t max, std::function<void(std::set<std::string>)> then) {
  apiGet<MessageListResponse>(GmailURLs::messageList(origins_.gmail, query + " has:attachment", max),
                              // The listing's answer record, named as the optional the query may give.
                              [](std::string_view json) -> MailResult<MessageListResponse> {
                                auto list = MessageListResponse::fromJson(json);
                                if (!list) {
                                  std::string what = list.error().text;
                                  // Swaps the record name in front of the colon: of "X: bad", the
                                  // part ": bad" stays behind the new name. Without a colon the
                                  // whole text is replaced.
                                  what.replace(0, what.find(':'), "Optional<MessageListResponse>");
                                  return std::unexpected(MailError::decode(std::move(what)));
                                }
                                return list;
                              },
                              [then = std::move(then)](MailResult<MessageListResponse> list) {
                                std::set<std::string> ids;
                                if (list && list->messages) {
                                  for (const MessageRef& ref : *list->messages) ids.insert(ref.id);
                                }
                                then(std::move(ids));
                              });
}

void GmailAPI::fetchEnvelope(const std::string& id, Then<Envelope> then) {
  apiGet<GmailMessage>(GmailURLs::metadata(origins_.gmail, id, kEnvelopeHeaders), GmailMessage::fromJson,
                       [self = self(), then = std::move(then)](MailResult<GmailMessage> message) {
                         if (!message) return then(std::unexpected(std::move(message.error())));
                         then(GmailMessageMap::envelope(*message, self->identity(), platform::Clock::now()));
                       });
}

}  // namespace mail
