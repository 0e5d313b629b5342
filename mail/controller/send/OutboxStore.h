#pragma once

#include "mail/message/QueuedSend.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The outbox and the undo holds on disk, <data folder>/outbox.json, so that a message the user
// sent outlives a crash: a hold comes back as a message to deliver, one whose Undo was pressed
// as its draft, and queued or failed messages as they were. Main thread only. Every save
// rewrites the whole file atomically (0600); a failed write keeps the change in memory.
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

  // Reads the file once. A missing file is an empty outbox; one that cannot be read or decoded
  // is empty too, and is set aside (outbox.json.unreadable, …) before the first save.
  OutboxStore();

  const Contents& loaded() const { return loaded_; }
  // What was read, handed over once: the store keeps no second copy of held attachments.
  Contents takeLoaded() { return std::exchange(loaded_, {}); }
  void save(const Contents& contents);

  static std::string fileURL();
  // The file's text: one entry per message with the queued send's fields; a held one adds its
  // hold. Fields a later version adds are ignored; any entry that cannot be read makes the whole
  // file unreadable, so it is set aside whole rather than saved over without that message.
  static std::string encode(const Contents& contents);
  static std::optional<Contents> decode(std::string_view text);

 private:
  bool setUnreadableFileAside();

  Contents loaded_;
  bool unreadableFileOnDisk_ = false;
  // Nothing was ever written and nothing is held: an empty outbox writes no file.
  bool fileMayExist_ = false;
};

}  // namespace mail
