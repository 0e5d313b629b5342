#pragma once

// How an append to a note ended.
enum class NoteAppendResult {
  // The text was added at the end.
  ok,
  // The note is password protected; nothing was added.
  locked,
  // The note has attachments, or its body takes no new blocks at its end; nothing was added.
  becameRich,
  // An empty id, nothing to add, a script that failed or an answer too short to read.
  failed,
};
