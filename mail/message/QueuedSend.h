#pragma once

#include "mail/message/ComposeDraft.h"
#include "platform/Time.h"
#include "platform/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace mail {

enum class OutboxState { queued, failed };
// What is left to do: deliver the message, or (delivered) file its copy in the Sent mailbox.
enum class OutboxStep { send, sentCopy };

// One outgoing message waiting in the outbox. `raw` is built once, so its Date and
// Message-ID are those of the moment it was sent.
struct QueuedSend {
  platform::Uuid id;
  std::string accountId;
  std::string accountEmail;
  std::string raw;  // base64url without padding; empty while only the outbox's file holds it
  std::optional<std::string> threadId;
  std::string subject;
  int attempts = 0;  // temporary failures so far
  OutboxState state = OutboxState::queued;
  platform::Date nextAttemptAt = 0;
  OutboxStep step = OutboxStep::send;
};

// A sent message held back while it can still be undone.
struct PendingUndoSend {
  ComposeDraft draft;  // reopened unchanged by Undo
  QueuedSend queued;
  // Once the hold is on disk the draft's attachments are read back from the kept message when
  // needed, not kept in memory: then these are their sizes, in order, and `draft` holds none
  // of their bytes.
  std::vector<std::size_t> attachmentSizes;
};

}  // namespace mail
