#include "mail/controller/send/OutboxStore.h"

#include "mail/message/Base64URL.h"
#include "mail/model/MailJson.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/SetAside.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <cmath>

namespace mail {
namespace {

using Json = MailJson::Json;

// A held message keeps its draft beside the raw text, both with the attachments: at the
// compose window's 25 MiB cap about 70 MB a message, so a dozen held at once still read back.
constexpr std::size_t kMostOutboxFileBytes = 1024u * 1024 * 1024;
constexpr std::int64_t kOutboxFileVersion = 1;

const platform::SystemLog& outboxStoreLog() {
  static const platform::SystemLog logger(platform::kLogSubsystem, "mail.outbox");
  return logger;
}

const char* kindName(ComposeKind kind) {
  switch (kind) {
    case ComposeKind::reply:
      return "reply";
    case ComposeKind::replyAll:
      return "replyAll";
    case ComposeKind::newMessage:
      break;
  }
  return "new";
}

std::optional<ComposeKind> kindNamed(const std::string& name) {
  if (name == "new") return ComposeKind::newMessage;
  if (name == "reply") return ComposeKind::reply;
  if (name == "replyAll") return ComposeKind::replyAll;
  return std::nullopt;
}

void putOptional(Json& object, const char* key, const std::optional<std::string>& value) {
  if (value) object[key] = *value;
}

Json encodeQueued(const QueuedSend& queued) {
  Json entry = Json::object();
  entry["id"] = queued.id.uuidString();
  entry["accountId"] = queued.accountId;
  entry["accountEmail"] = queued.accountEmail;
  entry["raw"] = queued.raw;
  putOptional(entry, "threadId", queued.threadId);
  entry["subject"] = queued.subject;
  entry["attempts"] = queued.attempts;
  entry["state"] = queued.state == OutboxState::failed ? "failed" : "queued";
  entry["nextAttemptAt"] = queued.nextAttemptAt;
  return entry;
}

Json encodeDraft(const ComposeDraft& draft) {
  Json object = Json::object();
  object["kind"] = kindName(draft.kind);
  object["from"] = draft.from;
  object["to"] = draft.to;
  object["cc"] = draft.cc;
  object["subject"] = draft.subject;
  object["body"] = draft.body;
  putOptional(object, "threadId", draft.threadId);
  putOptional(object, "inReplyTo", draft.inReplyTo);
  putOptional(object, "references", draft.references);
  putOptional(object, "fromAccountId", draft.fromAccountId);
  Json attachments = Json::array();
  for (const ComposeAttachment& attachment : draft.attachments) {
    attachments.push_back({{"filename", attachment.filename},
                           {"mimeType", attachment.mimeType},
                           {"data", Base64URL::encode(attachment.data)}});
  }
  object["attachments"] = std::move(attachments);
  return object;
}

std::optional<std::string> stringAt(const Json& object, const char* key) {
  auto value = MailJson::requiredString(object, key);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// An optional text: absent is fine, another type is not.
bool readOptional(const Json& object, const char* key, std::optional<std::string>& into) {
  auto value = MailJson::optionalString(object, key);
  if (!value) return false;
  into = std::move(*value);
  return true;
}

std::optional<QueuedSend> decodeQueued(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  QueuedSend queued;
  const auto id = stringAt(entry, "id");
  const auto uuid = id ? platform::Uuid::fromString(*id) : std::nullopt;
  auto accountId = stringAt(entry, "accountId");
  auto accountEmail = stringAt(entry, "accountEmail");
  auto raw = stringAt(entry, "raw");
  auto subject = stringAt(entry, "subject");
  const auto state = stringAt(entry, "state");
  const auto attempts = MailJson::optionalInteger(entry, "attempts");
  if (!uuid || !accountId || !accountEmail || !raw || !subject || !state || !attempts) return std::nullopt;
  if (*state != "queued" && *state != "failed") return std::nullopt;
  if (!readOptional(entry, "threadId", queued.threadId)) return std::nullopt;
  const auto next = entry.find("nextAttemptAt");
  if (next == entry.end() || !next->is_number() || !std::isfinite(next->get<double>())) return std::nullopt;
  const std::int64_t tries = attempts->value_or(0);
  if (tries < 0 || tries > 1000) return std::nullopt;
  queued.id = *uuid;
  queued.accountId = std::move(*accountId);
  queued.accountEmail = std::move(*accountEmail);
  queued.raw = std::move(*raw);
  queued.subject = std::move(*subject);
  queued.attempts = static_cast<int>(tries);
  queued.state = *state == "failed" ? OutboxState::failed : OutboxState::queued;
  queued.nextAttemptAt = next->get<double>();
  return queued;
}

std::optional<ComposeDraft> decodeDraft(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  ComposeDraft draft;
  const auto kind = stringAt(object, "kind");
  auto from = stringAt(object, "from");
  auto to = stringAt(object, "to");
  auto cc = stringAt(object, "cc");
  auto subject = stringAt(object, "subject");
  auto body = stringAt(object, "body");
  if (!kind || !from || !to || !cc || !subject || !body) return std::nullopt;
  const auto composeKind = kindNamed(*kind);
  if (!composeKind) return std::nullopt;
  if (!readOptional(object, "threadId", draft.threadId) || !readOptional(object, "inReplyTo", draft.inReplyTo) ||
      !readOptional(object, "references", draft.references) ||
      !readOptional(object, "fromAccountId", draft.fromAccountId)) {
    return std::nullopt;
  }
  const auto attachments = object.find("attachments");
  if (attachments == object.end() || !attachments->is_array()) return std::nullopt;
  for (const Json& item : *attachments) {
    if (!item.is_object()) return std::nullopt;
    auto filename = stringAt(item, "filename");
    auto mimeType = stringAt(item, "mimeType");
    const auto data = stringAt(item, "data");
    auto bytes = data ? Base64URL::decode(*data) : std::nullopt;
    if (!filename || !mimeType || !bytes) return std::nullopt;
    draft.attachments.push_back({std::move(*filename), std::move(*mimeType), std::move(*bytes)});
  }
  draft.kind = *composeKind;
  draft.from = std::move(*from);
  draft.to = std::move(*to);
  draft.cc = std::move(*cc);
  draft.subject = std::move(*subject);
  draft.body = std::move(*body);
  return draft;
}

}  // namespace

std::string OutboxStore::fileURL() { return platform::Paths::join(platform::Paths::dataFolder(), "outbox.json"); }

std::string OutboxStore::encode(const Contents& contents) {
  Json entries = Json::array();
  for (const Hold& hold : contents.holds) {
    Json entry = encodeQueued(hold.pending.queued);
    entry["hold"] = {{"id", hold.holdId}, {"undoing", hold.undoing}, {"draft", encodeDraft(hold.pending.draft)}};
    entries.push_back(std::move(entry));
  }
  for (const QueuedSend& queued : contents.outbox) entries.push_back(encodeQueued(queued));
  const Json root = {{"version", kOutboxFileVersion}, {"messages", std::move(entries)}};
  // Text that is not UTF-8 is written with replacement characters rather than not at all.
  return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<OutboxStore::Contents> OutboxStore::decode(std::string_view text) {
  auto parsed = MailJson::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto messages = parsed->find("messages");
  if (messages == parsed->end() || !messages->is_array()) return std::nullopt;
  Contents contents;
  for (const Json& entry : *messages) {
    auto queued = decodeQueued(entry);
    if (!queued) return std::nullopt;
    const auto hold = entry.find("hold");
    if (hold == entry.end()) {
      contents.outbox.push_back(std::move(*queued));
      continue;
    }
    if (!hold->is_object()) return std::nullopt;
    auto holdId = stringAt(*hold, "id");
    const auto undoing = MailJson::optionalBool(*hold, "undoing");
    const auto draftJson = hold->find("draft");
    auto draft = draftJson == hold->end() ? std::nullopt : decodeDraft(*draftJson);
    if (!holdId || !platform::Uuid::fromString(*holdId) || !undoing || !draft) return std::nullopt;
    contents.holds.push_back(Hold{std::move(*holdId), PendingUndoSend{std::move(*draft), std::move(*queued)},
                                  undoing->value_or(false)});
  }
  return contents;
}

OutboxStore::OutboxStore() {
  if (const auto folder = platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::never); !folder) {
    unreadableFileOnDisk_ = folder.error() != platform::FolderRefusal::missing;
    return;
  }
  auto bytes = platform::Files::read(fileURL(), kMostOutboxFileBytes);
  if (!bytes) {
    unreadableFileOnDisk_ = bytes.error().code != ENOENT;
    return;
  }
  fileMayExist_ = true;
  auto decoded = decode(*bytes);
  if (!decoded) {
    unreadableFileOnDisk_ = true;
    return;
  }
  loaded_ = std::move(*decoded);
}

bool OutboxStore::setUnreadableFileAside() {
  auto aside = platform::SetAside::file(fileURL());
  if (!aside) {
    if (aside.error().code == ENOENT) return true;
    outboxStoreLog().error("could not set the unreadable outbox file aside; not overwriting it: " + aside.error().message);
    return false;
  }
  outboxStoreLog().notice("set the unreadable outbox file aside as " + *aside);
  return true;
}

void OutboxStore::save(const Contents& contents) {
  const bool empty = contents.holds.empty() && contents.outbox.empty();
  if (empty && !fileMayExist_ && !unreadableFileOnDisk_) return;
  if (!platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::ifMissing)) return;
  if (unreadableFileOnDisk_) {
    if (!setUnreadableFileAside()) return;
    unreadableFileOnDisk_ = false;
  }
  if (auto written = platform::Files::writeAtomically(fileURL(), encode(contents), platform::Files::kPrivateFile);
      !written) {
    outboxStoreLog().error("could not save the outbox: " + written.error().message);
    return;
  }
  fileMayExist_ = true;
}

}  // namespace mail
