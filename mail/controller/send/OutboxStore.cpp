#include "mail/controller/send/OutboxStore.h"

#include "mail/controller/send/OutboxFileReader.h"
#include "mail/message/Base64URL.h"
#include "mail/model/MailJson.h"
#include "platform/Base64.h"
#include "platform/BackgroundQueue.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/SetAside.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <set>

namespace mail {
namespace {

using Json = MailJson::Json;

constexpr std::int64_t kOutboxFileVersion = 1;
// A message as sent: the compose window's 25 MiB of attachments grow by a third in base64.
constexpr std::int64_t kMostMessageFileBytes = 256ll * 1024 * 1024;
// A record holds the draft's texts, never its attachments.
constexpr std::size_t kMostRecordBytes = 64u * 1024 * 1024;
constexpr std::int64_t kRecordVersion = 2;
// The single file of earlier versions is read as a stream; its longest text is a message in
// base64url.
constexpr std::size_t kMostOldFileTokenBytes = kMostMessageFileBytes / 3 * 4 + 1024;
// Places in the outbox far beyond any a user fills: past them the kept messages are numbered
// again from 1, so that counting on never overflows.
constexpr std::int64_t kMostOrder = std::int64_t{1} << 62;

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

Json encodeQueued(const QueuedSend& queued, bool withRaw) {
  Json entry = Json::object();
  entry["id"] = queued.id.uuidString();
  entry["accountId"] = queued.accountId;
  entry["accountEmail"] = queued.accountEmail;
  if (withRaw) entry["raw"] = queued.raw;
  putOptional(entry, "threadId", queued.threadId);
  entry["subject"] = queued.subject;
  entry["attempts"] = queued.attempts;
  entry["state"] = queued.state == OutboxState::failed ? "failed" : "queued";
  entry["nextAttemptAt"] = queued.nextAttemptAt;
  if (queued.step == OutboxStep::sentCopy) entry["step"] = "sentCopy";
  return entry;
}

// With `withData` the attachments' bytes go in too (the single file of earlier versions);
// without, only their sizes: the message text holds them.
Json encodeDraft(const ComposeDraft& draft, bool withData, const std::vector<std::size_t>* sizes = nullptr) {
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
  const bool sized = sizes && sizes->size() == draft.attachments.size();
  for (std::size_t i = 0; i < draft.attachments.size(); ++i) {
    const ComposeAttachment& attachment = draft.attachments[i];
    Json item = {{"filename", attachment.filename}, {"mimeType", attachment.mimeType}};
    if (withData) {
      item["data"] = Base64URL::encode(attachment.data);
    } else {
      item["bytes"] = sized ? (*sizes)[i] : attachment.data.size();
    }
    attachments.push_back(std::move(item));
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

std::optional<QueuedSend> decodeQueued(const Json& entry, bool requireRaw) {
  if (!entry.is_object()) return std::nullopt;
  QueuedSend queued;
  const auto id = stringAt(entry, "id");
  const auto uuid = id ? platform::Uuid::fromString(*id) : std::nullopt;
  auto accountId = stringAt(entry, "accountId");
  auto accountEmail = stringAt(entry, "accountEmail");
  auto raw = MailJson::optionalString(entry, "raw");
  auto subject = stringAt(entry, "subject");
  const auto state = stringAt(entry, "state");
  const auto attempts = MailJson::optionalInteger(entry, "attempts");
  if (!uuid || !accountId || !accountEmail || !raw || !subject || !state || !attempts) return std::nullopt;
  if (requireRaw && !*raw) return std::nullopt;
  if (*state != "queued" && *state != "failed") return std::nullopt;
  if (!readOptional(entry, "threadId", queued.threadId)) return std::nullopt;
  const auto next = entry.find("nextAttemptAt");
  if (next == entry.end() || !next->is_number() || !std::isfinite(next->get<double>())) return std::nullopt;
  const std::int64_t tries = attempts->value_or(0);
  if (tries < 0 || tries > 1000) return std::nullopt;
  queued.id = *uuid;
  queued.accountId = std::move(*accountId);
  queued.accountEmail = std::move(*accountEmail);
  queued.raw = std::move(raw->value_or(""));
  queued.subject = std::move(*subject);
  queued.attempts = static_cast<int>(tries);
  queued.state = *state == "failed" ? OutboxState::failed : OutboxState::queued;
  queued.nextAttemptAt = next->get<double>();
  auto step = MailJson::optionalString(entry, "step");
  if (!step || (*step && **step != "sentCopy" && **step != "send")) return std::nullopt;
  if (*step == "sentCopy") queued.step = OutboxStep::sentCopy;
  return queued;
}

// Attachments with their bytes, or (`sizes` given) with only their sizes, read into `sizes`.
std::optional<ComposeDraft> decodeDraft(const Json& object, std::vector<std::size_t>* sizes = nullptr) {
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
    if (!filename || !mimeType) return std::nullopt;
    if (sizes) {
      const auto size = item.find("bytes");
      const auto count = size == item.end() ? std::nullopt : MailJson::exactInteger(*size);
      if (!count || *count < 0 || *count > kMostMessageFileBytes) return std::nullopt;
      sizes->push_back(static_cast<std::size_t>(*count));
      draft.attachments.push_back({std::move(*filename), std::move(*mimeType), {}});
      continue;
    }
    const auto data = stringAt(item, "data");
    auto bytes = data ? Base64URL::decode(*data) : std::nullopt;
    if (!bytes) return std::nullopt;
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

// One entry of the single file as the stream reader hands it over: the attachments' sizes in
// place of their bytes, and its text apart.
std::optional<OutboxStore::Record> decodeOldEntry(const MailJson::Json& entry, std::string raw) {
  if (raw.empty()) return std::nullopt;
  auto queued = decodeQueued(entry, false);
  if (!queued) return std::nullopt;
  OutboxStore::Record record;
  queued->raw = std::move(raw);
  const auto hold = entry.find("hold");
  if (hold == entry.end()) {
    record.queued = std::move(*queued);
    return record;
  }
  if (!hold->is_object()) return std::nullopt;
  auto holdId = stringAt(*hold, "id");
  const auto undoing = MailJson::optionalBool(*hold, "undoing");
  const auto draftJson = hold->find("draft");
  std::vector<std::size_t> sizes;
  auto draft = draftJson == hold->end() ? std::nullopt : decodeDraft(*draftJson, &sizes);
  if (!holdId || !platform::Uuid::fromString(*holdId) || !undoing || !draft) return std::nullopt;
  record.hold = OutboxStore::Hold{std::move(*holdId), PendingUndoSend{std::move(*draft), std::move(*queued), std::move(sizes)},
                     undoing->value_or(false)};
  return record;
}

}  // namespace

std::string OutboxStore::fileURL() { return platform::Paths::join(platform::Paths::dataFolder(), "outbox.json"); }

std::string OutboxStore::encode(const Contents& contents) {
  Json entries = Json::array();
  for (const Hold& hold : contents.holds) {
    Json entry = encodeQueued(hold.pending.queued, true);
    entry["hold"] = {{"id", hold.holdId}, {"undoing", hold.undoing}, {"draft", encodeDraft(hold.pending.draft, true)}};
    entries.push_back(std::move(entry));
  }
  for (const QueuedSend& queued : contents.outbox) entries.push_back(encodeQueued(queued, true));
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
    auto queued = decodeQueued(entry, true);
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
    contents.holds.push_back(Hold{std::move(*holdId), PendingUndoSend{std::move(*draft), std::move(*queued), {}},
                                  undoing->value_or(false)});
  }
  return contents;
}


// What the main thread and the writer share. `files` is taken before `state` and held for
// each write, so writes happen in the order their contents were taken.
struct OutboxStore::Shared {
  struct Pending {
    std::optional<std::string> record;  // none: remove the message
    bool setAside = false;              // with no record: keep both files aside instead
    bool sendStep = false;              // the record is of a message not yet delivered
    std::shared_ptr<const std::string> text;  // the message's base64url text, still to write
  };
  std::mutex files;
  std::mutex state;
  std::map<platform::Uuid, Pending> pending;
  // Texts adopted and not yet on disk: read from here meanwhile.
  std::map<platform::Uuid, std::shared_ptr<const std::string>> unwritten;
  std::set<platform::Uuid> removed;
  std::set<platform::Uuid> delivered;
  bool writing = false;
  std::vector<std::function<void()>> whenWritten;
  bool usable = true;
  bool folderReady = false;
};

namespace {

const platform::SystemLog& storeLog() { return outboxStoreLog(); }

std::string nameOf(const platform::Uuid& id) { return id.uuidString(); }

// The one spelling of an id the store writes: its canonical, upper-case text.
std::optional<platform::Uuid> canonicalId(std::string_view stem) {
  auto id = platform::Uuid::fromString(stem);
  if (!id || id->uuidString() != stem) return std::nullopt;
  return id;
}

// What an atomic write of the store leaves when cut short: "<id>.eml.tmp-XXXXXX" or
// "<id>.json.tmp-XXXXXX".
bool isOwnTemporaryName(std::string_view name) {
  constexpr std::string_view kMarker = ".tmp-";
  constexpr std::size_t kSuffix = 6;
  if (name.size() < kMarker.size() + kSuffix) return false;
  const std::string_view stem = name.substr(0, name.size() - kSuffix - kMarker.size());
  if (name.substr(stem.size(), kMarker.size()) != kMarker) return false;
  for (const std::string_view kind : {std::string_view(".eml"), std::string_view(".json")}) {
    if (stem.ends_with(kind) && canonicalId(stem.substr(0, stem.size() - kind.size()))) return true;
  }
  return false;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

// A record and its message go aside together, never one without the other: whatever sits at
// either name (a link too, which is moved, never followed).
void setAsidePair(const std::string& folder, const std::string& stem, std::string_view why) {
  for (const std::string& name : {stem + ".json", stem + ".eml"}) {
    const std::string path = platform::Paths::join(folder, name);
    if (platform::Files::entryKind(path) == platform::Files::EntryKind::missing) continue;
    if (auto aside = platform::SetAside::file(path)) {
      storeLog().notice("set the outbox file aside as " + *aside + " (" + std::string(why) + ")");
    } else {
      storeLog().error("could not set the outbox file " + name + " aside: " + aside.error().message);
    }
  }
}

// Files only; holds `files`.
bool prepareFolder(OutboxStore::Shared& shared) {
  if (shared.folderReady) return true;
  if (!platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::ifMissing)) return false;
  if (auto ready = platform::PrivateFolder::prepare(OutboxStore::folderURL(), platform::PrivateFolder::Creation::ifMissing);
      !ready) {
    storeLog().error("the outbox folder cannot be used (" + platform::PrivateFolder::describe(ready.error()) +
                "); the outbox stays in memory");
    return false;
  }
  shared.folderReady = true;
  return true;
}

bool writeFile(const std::string& path, std::string_view bytes) {
  if (auto written = platform::Files::writeAtomically(path, bytes, platform::Files::kPrivateFile); !written) {
    storeLog().error("could not save the outbox: " + written.error().message);
    return false;
  }
  return true;
}

// One message's files as `pending` says; holds `files`. Answers whether its text (when it
// had one to write) is on disk: until then it stays in memory.
bool apply(OutboxStore::Shared& shared, const platform::Uuid& id, const OutboxStore::Shared::Pending& pending) {
  if (!prepareFolder(shared)) return false;
  if (!pending.record && pending.setAside) {
    setAsidePair(OutboxStore::folderURL(), nameOf(id), "its draft's attachments could not be read back");
    return true;
  }
  if (!pending.record) {
    // The record first: a message text without one is never sent.
    (void)platform::Files::remove(OutboxStore::recordURL(id));
    (void)platform::Files::remove(OutboxStore::messageURL(id));
    return true;
  }
  if (pending.text) {
    const auto bytes = Base64URL::decode(*pending.text);
    if (!bytes) {
      storeLog().error("an outgoing message could not be kept: its text does not decode");
      return false;
    }
    if (!writeFile(OutboxStore::messageURL(id),
                   std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
      return false;
    }
  }
  if (platform::Files::entryKind(OutboxStore::messageURL(id)) != platform::Files::EntryKind::regular) {
    // A record is only ever beside its message: alone it could never be sent, only lost.
    storeLog().error("an outgoing message's file is missing; its record is not written");
    return false;
  }
  (void)writeFile(OutboxStore::recordURL(id), *pending.record);
  return true;
}

// Writes until nothing is pending, then tells those waiting; a change asked meanwhile is written
// by the same run.
void writeAll(const std::shared_ptr<OutboxStore::Shared>& shared) {
  for (;;) {
    std::scoped_lock writing(shared->files);
    platform::Uuid id;
    OutboxStore::Shared::Pending next;
    bool stale = false;
    bool finished = false;
    std::vector<std::function<void()>> waiting;
    {
      std::scoped_lock hold(shared->state);
      if (shared->pending.empty()) {
        finished = true;
        shared->writing = false;
        waiting.swap(shared->whenWritten);
      } else {
        auto first = shared->pending.begin();
        id = first->first;
        next = std::move(first->second);
        shared->pending.erase(first);
        // Delivered meanwhile: a record from before must not make it due again.
        stale = next.record && next.sendStep && shared->delivered.contains(id);
      }
    }
    if (finished) {
      for (auto& done : waiting) platform::MainQueue::async(std::move(done));
      return;
    }
    const bool kept = stale || apply(*shared, id, next);
    std::scoped_lock hold(shared->state);
    if (auto text = shared->unwritten.find(id); kept && text != shared->unwritten.end() && text->second == next.text) {
      shared->unwritten.erase(text);
    }
  }
}

void startWriting(const std::shared_ptr<OutboxStore::Shared>& shared) {
  {
    std::scoped_lock hold(shared->state);
    if (shared->writing || shared->pending.empty()) return;
    shared->writing = true;
  }
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [shared] { writeAll(shared); });
}

}  // namespace

std::string OutboxStore::folderURL() { return platform::Paths::join(platform::Paths::dataFolder(), "Outbox"); }
std::string OutboxStore::recordURL(const platform::Uuid& id) {
  return platform::Paths::join(folderURL(), nameOf(id) + ".json");
}
std::string OutboxStore::messageURL(const platform::Uuid& id) {
  return platform::Paths::join(folderURL(), nameOf(id) + ".eml");
}

std::string OutboxStore::encodeRecord(const Entry& entry, std::int64_t order) {
  Json object = encodeQueued(*entry.queued, false);
  object["version"] = kRecordVersion;
  object["order"] = order;
  if (entry.holdId && entry.draft) {
    object["hold"] = {{"id", *entry.holdId},
                      {"undoing", entry.undoing},
                      {"draft", encodeDraft(*entry.draft, false, entry.attachmentSizes)}};
  }
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<OutboxStore::Record> OutboxStore::decodeRecord(std::string_view text) {
  auto parsed = MailJson::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  auto queued = decodeQueued(*parsed, false);
  const auto order = MailJson::optionalInteger(*parsed, "order");
  if (!queued || !order || !*order) return std::nullopt;
  Record record;
  record.order = **order;
  record.queued = std::move(*queued);
  record.queued.raw.clear();
  const auto hold = parsed->find("hold");
  if (hold == parsed->end()) return record;
  if (!hold->is_object()) return std::nullopt;
  auto holdId = stringAt(*hold, "id");
  const auto undoing = MailJson::optionalBool(*hold, "undoing");
  const auto draftJson = hold->find("draft");
  auto draft = draftJson == hold->end() ? std::nullopt : decodeDraft(*draftJson, &record.attachmentSizes);
  if (!holdId || !platform::Uuid::fromString(*holdId) || !undoing || !draft) return std::nullopt;
  record.hold = Hold{std::move(*holdId), PendingUndoSend{std::move(*draft), record.queued, {}}, undoing->value_or(false)};
  return record;
}

std::optional<std::vector<std::vector<std::uint8_t>>> OutboxStore::attachmentsOf(std::string_view message,
                                                                                 const std::vector<std::size_t>& sizes) {
  std::vector<std::vector<std::uint8_t>> found;
  if (sizes.empty()) return found;
  // As the message was written: a multipart/mixed body, the text first, then each attachment
  // in base64 lines.
  const std::size_t headerEnd = message.find("\r\n\r\n");
  if (headerEnd == std::string_view::npos) return std::nullopt;
  const std::string_view header = message.substr(0, headerEnd);
  constexpr std::string_view kMarker = "boundary=\"";
  const std::size_t at = header.find(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t end = header.find('"', at + kMarker.size());
  if (end == std::string_view::npos) return std::nullopt;
  const std::string separator = "\r\n--" + std::string(header.substr(at + kMarker.size(), end - at - kMarker.size()));
  std::vector<std::string_view> parts;
  for (std::size_t from = message.find(separator, headerEnd); from != std::string_view::npos;) {
    const std::size_t start = from + separator.size();
    const std::size_t next = message.find(separator, start);
    if (next == std::string_view::npos) break;
    parts.push_back(message.substr(start, next - start));
    from = next;
  }
  if (parts.size() != sizes.size() + 1) return std::nullopt;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string_view part = parts[i + 1];
    const std::size_t bodyStart = part.find("\r\n\r\n");
    if (bodyStart == std::string_view::npos) return std::nullopt;
    std::string lines;
    lines.reserve(part.size() - bodyStart);
    for (const char c : part.substr(bodyStart + 4)) {
      if (c != '\r' && c != '\n') lines += c;
    }
    auto bytes = platform::base64Decode(lines);
    if (!bytes || bytes->size() != sizes[i]) return std::nullopt;
    found.push_back(std::move(*bytes));
  }
  return found;
}

OutboxStore::OutboxStore() : shared_(std::make_shared<Shared>()) {
  // A store made again (the mail item restarted) reads what the one before has written: its
  // writes still waiting are done here first, and none of its writes runs while the folder is
  // read and swept.
  static std::mutex lastLock;
  static std::weak_ptr<Shared> last;
  std::shared_ptr<Shared> before;
  {
    std::scoped_lock hold(lastLock);
    before = last.lock();
    last = shared_;
  }
  std::unique_lock<std::mutex> quiet;
  if (before) {
    writeAll(before);
    quiet = std::unique_lock(before->files);
  }
  if (const auto folder = platform::PrivateFolder::dataFolderUsable(platform::PrivateFolder::Creation::never); !folder) {
    shared_->usable = folder.error() == platform::FolderRefusal::missing;
    return;
  }
  readFolder();
  migrateSingleFile();
}

OutboxStore::~OutboxStore() = default;

std::optional<OutboxStore::Record> OutboxStore::readRecord(const platform::Uuid& id, std::string& why) {
  const auto text = platform::Files::readOwnFile(recordURL(id), kMostRecordBytes);
  if (!text) {
    why = text.error().code == ELOOP ? "a link" : text.error().message;
    return std::nullopt;
  }
  auto record = decodeRecord(*text);
  if (!record || !(record->queued.id == id)) {
    why = "not a record of this outbox";
    return std::nullopt;
  }
  // Its message must be there, a file of ours: never sent through a link or in part.
  const auto message = platform::Files::openOwnFile(messageURL(id));
  if (!message) {
    why = message.error().code == ELOOP ? "its message is a link" : "its message: " + message.error().message;
    return std::nullopt;
  }
  const auto size = platform::Files::sizeOf(*message);
  if (!size || *size > kMostMessageFileBytes) {
    why = "its message is too large";
    return std::nullopt;
  }
  return record;
}

void OutboxStore::readFolder() {
  const std::string folder = folderURL();
  if (platform::Files::entryKind(folder) == platform::Files::EntryKind::missing) return;
  if (auto ready = platform::PrivateFolder::prepare(folder, platform::PrivateFolder::Creation::never); !ready) {
    storeLog().error("the outbox folder cannot be used (" + platform::PrivateFolder::describe(ready.error()) +
                "); the outbox stays in memory");
    shared_->usable = false;
    return;
  }
  shared_->folderReady = true;
  // What a write cut short left: only the names the store's own writes make.
  if (const auto swept = platform::PrivateFolder::removeOwnFiles(folder, isOwnTemporaryName); swept && *swept > 0) {
    storeLog().notice("removed " + std::to_string(*swept) + " unfinished outbox file(s)");
  }
  auto names = platform::Files::listFolder(folder);
  if (!names) return;
  std::vector<Record> records;
  std::set<platform::Uuid> kept;
  for (const std::string& name : *names) {
    if (!name.ends_with(".json")) continue;
    const std::string stem = name.substr(0, name.size() - 5);
    const auto spelled = platform::Uuid::fromString(stem);
    // Not a name of ours: left alone.
    if (!spelled) continue;
    if (!canonicalId(stem)) {
      // Another spelling of an id is never read or sent: one id is one message.
      setAsidePair(folder, stem, "not a name the outbox writes");
      continue;
    }
    std::string why;
    auto record = readRecord(*spelled, why);
    if (!record) {
      // Never saved over or sent in part: the record and its message go aside together.
      setAsidePair(folder, stem, why);
      continue;
    }
    kept.insert(*spelled);
    records.push_back(std::move(*record));
  }
  sweepMessagesWithoutRecord(kept);
  std::ranges::sort(records, {}, &Record::order);
  const bool renumber = !records.empty() && (records.back().order >= kMostOrder || records.front().order <= -kMostOrder);
  std::int64_t place = 0;
  for (Record& record : records) {
    const platform::Uuid id = record.queued.id;
    const std::int64_t order = renumber ? ++place : record.order;
    order_[id] = order;
    nextOrder_ = std::max(nextOrder_, order + 1);
    Entry entry{&record.queued};
    if (record.hold) {
      // Not read back yet: the record's sizes stand for them.
      record.hold->pending.attachmentSizes = record.attachmentSizes;
      entry = Entry{&record.hold->pending.queued, &record.hold->holdId, &record.hold->pending.draft,
                    record.hold->undoing, &record.hold->pending.attachmentSizes};
    }
    // What is on disk, so that an unchanged message is not written again (and a renumbered one is).
    asked_[id] = encodeRecord(entry, record.order);
    if (record.hold) {
      loaded_.holds.push_back(std::move(*record.hold));
    } else {
      loaded_.outbox.push_back(std::move(record.queued));
    }
  }
}

void OutboxStore::sweepMessagesWithoutRecord(const std::set<platform::Uuid>& kept) {
  // A message text without a record was never handed to the outbox: the program ended while
  // writing it, before the compose window closed. One that anything else in the folder may
  // claim (a record under another spelling, one set aside) stays.
  const std::string folder = folderURL();
  auto names = platform::Files::listFolder(folder);
  if (!names) return;
  std::set<std::string> orphans;
  for (const std::string& name : *names) {
    if (!name.ends_with(".eml")) continue;
    const std::string stem = name.substr(0, name.size() - 4);
    const auto id = canonicalId(stem);
    if (!id || kept.contains(*id)) continue;
    if (platform::Files::entryKind(platform::Paths::join(folder, name)) == platform::Files::EntryKind::link) {
      setAsidePair(folder, stem, "a link");
      continue;
    }
    const bool claimed = std::ranges::any_of(*names, [&](const std::string& other) {
      return other != name && startsWithIgnoringCase(other, stem);
    });
    if (!claimed) orphans.insert(name);
  }
  if (orphans.empty()) return;
  (void)platform::PrivateFolder::removeOwnFiles(folder, [&](std::string_view name) {
    return orphans.contains(std::string(name));
  });
}

void OutboxStore::migrateSingleFile() {
  const std::string path = fileURL();
  const auto kind = platform::Files::entryKind(path);
  if (kind == platform::Files::EntryKind::missing) return;
  auto file = platform::Files::openOwnFile(path);
  if (!file) {
    // A link is moved aside, never followed: what it names is not ours to read.
    if (auto aside = platform::SetAside::file(path)) {
      storeLog().notice("set the unreadable outbox file aside as " + *aside);
    }
    return;
  }
  // Each message in its own files before the old file goes, one message in memory at a time: a
  // crash on the way reads it again, and the messages already moved are written over with the same.
  std::scoped_lock writing(shared_->files);
  std::vector<platform::Uuid> written;
  bool moved = true;
  // Answers whether the message is new here: one already in the folder (moved by a start that
  // ended on the way) or named twice in the file is one message, kept once.
  const auto move = [&](const Entry& entry, QueuedSend& queued) {
    if (asked_.contains(queued.id)) return false;
    const std::int64_t order = nextOrder_++;
    order_[queued.id] = order;
    Shared::Pending pending;
    pending.text = std::make_shared<const std::string>(std::move(queued.raw));
    queued.raw.clear();
    pending.record = encodeRecord(entry, order);
    asked_[queued.id] = *pending.record;
    const bool done = apply(*shared_, queued.id, pending) && platform::Files::exists(recordURL(queued.id));
    if (done) {
      written.push_back(queued.id);
    } else {
      // Not on disk: it is sent from memory.
      queued.raw = *pending.text;
      asked_.erase(queued.id);
    }
    moved = moved && done;
    return true;
  };
  Contents read;
  const bool whole = OutboxFileReader::read(*file, [&](MailJson::Json entry, std::string raw) {
    auto message = decodeOldEntry(entry, std::move(raw));
    if (!message) return false;
    if (message->hold) {
      Hold& hold = *message->hold;
      if (move({&hold.pending.queued, &hold.holdId, &hold.pending.draft, hold.undoing, &hold.pending.attachmentSizes},
               hold.pending.queued)) {
        read.holds.push_back(std::move(hold));
      }
    } else if (move({&message->queued}, message->queued)) {
      read.outbox.push_back(std::move(message->queued));
    }
    return true;
  }, kMostOldFileTokenBytes);
  if (!whole) {
    // Nothing of a file that does not read whole is kept twice: what was moved goes again.
    for (const platform::Uuid& id : written) {
      apply(*shared_, id, Shared::Pending{});
      asked_.erase(id);
      order_.erase(id);
    }
    if (auto aside = platform::SetAside::file(path)) {
      storeLog().notice("set the unreadable outbox file aside as " + *aside);
    } else {
      storeLog().error("could not set the unreadable outbox file aside: " + aside.error().message);
    }
    return;
  }
  for (Hold& hold : read.holds) loaded_.holds.push_back(std::move(hold));
  for (QueuedSend& queued : read.outbox) loaded_.outbox.push_back(std::move(queued));
  if (!moved) {
    storeLog().error("could not move the outbox into its folder; keeping outbox.json");
    return;
  }
  (void)platform::Files::remove(path);
  storeLog().notice("moved outbox.json into the outbox folder");
}

bool OutboxStore::adopt(QueuedSend& queued) {
  if (!shared_->usable || queued.raw.empty()) return false;
  auto text = std::make_shared<const std::string>(std::move(queued.raw));
  queued.raw.clear();
  order_.try_emplace(queued.id, nextOrder_++);
  std::scoped_lock hold(shared_->state);
  shared_->unwritten[queued.id] = text;
  shared_->pending[queued.id].text = std::move(text);
  return true;
}

void OutboxStore::save(const std::vector<Entry>& entries) {
  if (!shared_->usable) return;
  std::map<platform::Uuid, std::pair<std::string, bool>> now;
  for (const Entry& entry : entries) {
    const platform::Uuid& id = entry.queued->id;
    // Only adopted messages are kept: one whose text is still in memory has no file to go with.
    if (!entry.queued->raw.empty()) continue;
    auto [order, added] = order_.try_emplace(id, nextOrder_);
    if (added) ++nextOrder_;
    now[id] = {encodeRecord(entry, order->second), entry.queued->step == OutboxStep::send};
  }
  bool changed = false;
  {
    std::scoped_lock hold(shared_->state);
    for (auto& [id, record] : now) {
      auto& asked = asked_[id];
      if (asked == record.first) continue;
      asked = record.first;
      auto& pending = shared_->pending[id];
      pending.record = std::move(record.first);
      pending.sendStep = record.second;
      changed = true;
    }
    for (auto it = asked_.begin(); it != asked_.end();) {
      if (now.contains(it->first)) {
        ++it;
        continue;
      }
      shared_->removed.insert(it->first);
      shared_->pending[it->first] = Shared::Pending{};
      shared_->unwritten.erase(it->first);
      order_.erase(it->first);
      it = asked_.erase(it);
      changed = true;
    }
  }
  if (changed) startWriting(shared_);
}

std::function<void()> OutboxStore::writerNow(const Entry& entry) {
  if (!shared_->usable || !entry.queued->raw.empty()) return [] {};
  const platform::Uuid id = entry.queued->id;
  auto order = order_.find(id);
  std::string record = encodeRecord(entry, order == order_.end() ? nextOrder_ : order->second);
  return [shared = shared_, id, record = std::move(record)] {
    std::scoped_lock writing(shared->files);
    Shared::Pending now;
    {
      std::scoped_lock hold(shared->state);
      if (shared->removed.contains(id)) return;
      shared->delivered.insert(id);
      if (auto waiting = shared->pending.find(id); waiting != shared->pending.end()) {
        now.text = std::move(waiting->second.text);
        shared->pending.erase(waiting);
      }
    }
    now.record = record;
    apply(*shared, id, now);
  };
}

void OutboxStore::whenWritten(std::function<void()> done) {
  {
    std::scoped_lock hold(shared_->state);
    if (shared_->writing || !shared_->pending.empty()) {
      shared_->whenWritten.push_back(std::move(done));
      return;
    }
  }
  platform::MainQueue::async(std::move(done));
}

void OutboxStore::setAside(const platform::Uuid& id) {
  if (!shared_->usable) return;
  asked_.erase(id);
  order_.erase(id);
  {
    std::scoped_lock hold(shared_->state);
    shared_->removed.insert(id);
    shared_->unwritten.erase(id);
    Shared::Pending aside;
    aside.setAside = true;
    shared_->pending[id] = std::move(aside);
  }
  startWriting(shared_);
}

namespace {

// The message as written, from memory while its file is still to come; off the main thread.
std::optional<std::string> messageBytes(OutboxStore::Shared& shared, const platform::Uuid& id) {
  {
    std::scoped_lock hold(shared.state);
    if (auto kept = shared.unwritten.find(id); kept != shared.unwritten.end()) {
      auto bytes = Base64URL::decode(*kept->second);
      if (!bytes) return std::nullopt;
      return std::string(bytes->begin(), bytes->end());
    }
  }
  auto bytes = platform::Files::readOwnFile(OutboxStore::messageURL(id), kMostMessageFileBytes);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// The message's file as the provider takes it, base64url, encoded as it is read: only the
// text is ever whole in memory.
std::optional<std::string> encodedMessage(const platform::Uuid& id) {
  auto file = platform::Files::openOwnFile(OutboxStore::messageURL(id));
  if (!file) return std::nullopt;
  const auto size = platform::Files::sizeOf(*file);
  if (!size || *size > kMostMessageFileBytes) return std::nullopt;
  std::string text;
  text.reserve(static_cast<std::size_t>(*size) / 3 * 4 + 4);
  // Whole groups of three bytes, so that only the last piece ends short.
  std::string piece(3 * 21846, '\0');
  for (bool ended = false; !ended;) {
    std::size_t filled = 0;
    while (filled < piece.size()) {
      const auto got = platform::Files::readSome(*file, piece.data() + filled, piece.size() - filled);
      if (!got) return std::nullopt;
      if (*got == 0) {
        ended = true;
        break;
      }
      filled += *got;
    }
    text += Base64URL::encode(std::string_view(piece.data(), filled));
  }
  return text;
}

}  // namespace

std::optional<std::string> OutboxStore::readRawNow(const platform::Uuid& id) const {
  {
    std::scoped_lock hold(shared_->state);
    if (auto kept = shared_->unwritten.find(id); kept != shared_->unwritten.end()) return *kept->second;
  }
  std::scoped_lock writing(shared_->files);
  return encodedMessage(id);
}

void OutboxStore::readAttachments(const platform::Uuid& id, std::vector<std::size_t> sizes,
                                  std::function<void(std::optional<std::vector<std::vector<std::uint8_t>>>)> done) const {
  platform::BackgroundQueue::async(
      platform::QualityOfService::userInitiated,
      [shared = shared_, id, sizes = std::move(sizes), done = std::move(done)]() mutable {
        auto message = messageBytes(*shared, id);
        auto found = message ? attachmentsOf(*message, sizes) : std::nullopt;
        message.reset();
        platform::MainQueue::async([done = std::move(done), found = std::move(found)]() mutable { done(std::move(found)); });
      });
}

void OutboxStore::readRaw(const platform::Uuid& id, std::function<void(std::optional<std::string>)> done) const {
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                   [shared = shared_, id, done = std::move(done)]() mutable {
                                     std::optional<std::string> text;
                                     {
                                       std::scoped_lock hold(shared->state);
                                       if (auto kept = shared->unwritten.find(id); kept != shared->unwritten.end()) {
                                         text = *kept->second;
                                       }
                                     }
                                     if (!text) text = encodedMessage(id);
                                     platform::MainQueue::async([done = std::move(done), text = std::move(text)]() mutable {
                                       done(std::move(text));
                                     });
                                   });
}

}  // namespace mail
