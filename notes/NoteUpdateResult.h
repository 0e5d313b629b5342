#pragma once

// How a write-back of an edited note ended.
enum class NoteUpdateResult {
  // The new body was written.
  ok,
  // The note gained attachments or a body this write may not touch; nothing was written.
  becameRich,
  // The note is password protected; nothing was written.
  locked,
  // The note's text in Notes is no longer the text the editor loaded; nothing was written.
  changedElsewhere,
  // An empty id, a script that failed or an answer too short to read.
  failed,
};
