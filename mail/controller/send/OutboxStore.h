#pragma once

#include "mail/message/QueuedSend.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The outbox and the undo holds on disk, so that a message the user sent outlives a crash: a
// hold comes back as a message to deliver, one whose Undo was pressed as its draft, queued or
// failed messages as they were, and a delivered one whose Sent copy is not filed yet as that
// step alone. One folder, <data folder>/Outbox (0700), two files a message (0600): <id>.eml,
// the message as sent, written once, and <id>.json, its small record (the draft's attachments
// are read back out of the message, so they are kept once). <id> is the id's canonical
// upper-case text; the store reads no other name and follows no link. Writes run off the main
// thread, each file atomically; only what changed is written, and a record is never written
// without its message. A record that cannot be read (a link among them) is set aside with its
// message, never saved over; another spelling of an id is set aside too, never sent. Temporary
// files of writes cut short are removed at start. The single outbox.json of earlier versions
// is read once, as a stream, and moved into the folder message by message.
class OutboxStore {
 public:
  // One held message as kept: its hold id, the hold, and whether its Undo was pressed (the
  // draft is back in a compose window and must not be sent).
  struct Hold {
    std::string holdId;
    PendingUndoSend pending;
    bool undoing = false;
  };
  struct Contents {
    std::vector<Hold> holds;
    std::vector<QueuedSend> outbox;  // in the order the messages arrived
  };
  // One message as the outbox holds it now; a hold names its id and draft.
  struct Entry {
    const QueuedSend* queued = nullptr;
    const std::string* holdId = nullptr;
    const ComposeDraft* draft = nullptr;
    bool undoing = false;
    // The sizes of the draft's attachments when its bytes are not in memory.
    const std::vector<std::size_t>* attachmentSizes = nullptr;
  };

  // Reads every record (the messages' texts stay on disk). Main thread.
  OutboxStore();
  ~OutboxStore();
  OutboxStore(const OutboxStore&) = delete;
  OutboxStore& operator=(const OutboxStore&) = delete;

  const Contents& loaded() const { return loaded_; }
  Contents takeLoaded() { return std::exchange(loaded_, {}); }

  // From now on the message's text is kept on disk alone: true when the store took it, and
  // `raw` is then empty in memory. False while the data folder cannot be used.
  bool adopt(QueuedSend& queued);
  // Writes what changed since the last call: each listed message's record (and its text when
  // new), and removes the messages no longer listed. Returns at once.
  void save(const std::vector<Entry>& entries);
  // A writer of the message's record as `entry` reads now, callable once from any thread: it
  // writes before it returns, unless the message was removed meanwhile, and no record written
  // for an earlier step replaces it afterwards.
  std::function<void()> writerNow(const Entry& entry);
  // Runs `done` on the main thread once everything asked so far is on disk.
  void whenWritten(std::function<void()> done);
  // The bytes of a held draft's attachments, read back off the main thread out of its message.
  void readAttachments(const platform::Uuid& id, std::vector<std::size_t> sizes,
                       std::function<void(std::optional<std::vector<std::vector<std::uint8_t>>>)> done) const;
  // The text of an adopted message, read off the main thread; none when it cannot be read.
  void readRaw(const platform::Uuid& id, std::function<void(std::optional<std::string>)> done) const;
  // The same at once, for tests and tools.
  std::optional<std::string> readRawNow(const platform::Uuid& id) const;
  // A message that cannot be used (an undone draft whose attachments do not read back) is
  // kept aside with its record, for the user to find; the store forgets it.
  void setAside(const platform::Uuid& id);

  static std::string folderURL();
  static std::string recordURL(const platform::Uuid& id);
  static std::string messageURL(const platform::Uuid& id);
  // One record's text, and back; the order says where the message came in the outbox.
  static std::string encodeRecord(const Entry& entry, std::int64_t order);
  struct Record {
    std::optional<Hold> hold;  // the draft without its attachments' bytes
    QueuedSend queued;         // without its text
    std::int64_t order = 0;
    std::vector<std::size_t> attachmentSizes;
  };
  static std::optional<Record> decodeRecord(std::string_view text);
  // The draft's attachments back out of the message text they were written into: the bytes of
  // each in order, when there are exactly as many as `sizes` and each has its size.
  static std::optional<std::vector<std::vector<std::uint8_t>>> attachmentsOf(std::string_view message,
                                                                            const std::vector<std::size_t>& sizes);

  // The single file of earlier versions, <data folder>/outbox.json.
  static std::string fileURL();
  static std::string encode(const Contents& contents);
  static std::optional<Contents> decode(std::string_view text);

  struct Shared;

 private:
  void readFolder();
  std::optional<Record> readRecord(const platform::Uuid& id, std::string& why);
  void sweepMessagesWithoutRecord(const std::set<platform::Uuid>& kept);
  void migrateSingleFile();

  std::shared_ptr<Shared> shared_;
  Contents loaded_;
  // Main thread: the record last asked for each message, and its place in the outbox.
  std::map<platform::Uuid, std::string> asked_;
  std::map<platform::Uuid, std::int64_t> order_;
  std::int64_t nextOrder_ = 1;
};

}  // namespace mail
